// The empty main returns 0, so running this program reports success.
int main(){}
