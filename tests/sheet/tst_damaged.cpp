// Main has no statements; reaching its end yields exit status 0.
int main(){}
