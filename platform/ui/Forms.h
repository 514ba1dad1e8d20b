#pragma once
// The application object: company tag, executable path, owned objects, the exception handler
// that entries and slots hand failures to, and every message box and modal dialog of the process,
// so that a test can read and answer them without a display.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <exception>

class QDialog;
class QWidget;

// Message-box flags as the system passes them: icon and button bits.
enum TMsgFlags : int {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40
};
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

class TApplication : public QObject {
    Q_OBJECT
public:
    using TExceptionHandler = std::function<void(const QString &message)>;
    using TMessageBoxHook = std::function<int(const QString &text, const QString &caption, int flags)>;
    // Called instead of exec() for every modal dialog; returns the modal result.
    using TModalHook = std::function<int(QDialog *dialog)>;

    static TApplication &Instance();

    int Tag() const { return FTag; }
    void setTag(int tag) { FTag = tag; }
    QString ExeName() const;

    // Owned objects, found by name (as FindComponent finds them), freed by Free or at the end of
    // the process.
    void Own(QObject *object);
    QObject *FindOwned(const QString &name) const;
    template <class T> T *Find(const QString &name) const { return qobject_cast<T *>(FindOwned(name)); }
    void Free(QObject *object);   // deletes it if owned; null does nothing
    void FreeAll();               // the last owned first

    // Creates a T owned by the application object, then runs its creation handler
    // FormCreate(sender) when it has one (the most derived one: a form's own handler calls its
    // base's). A failing creation frees the object again and passes the failure on.
    template <class T> T *CreateForm()
    {
        T *object = new T(nullptr);
        try {
            if constexpr (requires(T *t) { t->FormCreate(t); })
                object->FormCreate(object);
        } catch (...) {
            delete object;
            throw;
        }
        Own(object);
        return object;
    }

    // Runs body; any failure goes to the exception handler and false comes back.
    bool Protect(const std::function<void()> &body);
    void HandleException(const std::exception_ptr &error);
    void ShowException(const QString &message);
    void setExceptionHandler(TExceptionHandler handler);   // empty: the default message box

    int MessageBox(const QString &text, const QString &caption, int flags);
    void setMessageBoxHook(TMessageBoxHook hook);
    int ExecModal(QDialog *dialog);
    void setModalHook(TModalHook hook);

    // Serves the event queue, as the system's ProcessMessages does.
    static void ProcessMessages();

private:
    TApplication() = default;
    int FTag = 0;
    bool FExitRoutineAdded = false;
    QList<QPointer<QObject>> FOwned;
    TExceptionHandler FExceptionHandler;
    TMessageBoxHook FMessageBoxHook;
    TModalHook FModalHook;
};

inline TApplication &Application() { return TApplication::Instance(); }

// The component of that name among those owner owns (its direct children): letter case ignored,
// and an empty name finds nothing.
QObject *FindComponent(const QObject *owner, const QString &name);
