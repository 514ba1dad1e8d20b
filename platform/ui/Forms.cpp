#include "platform/ui/Forms.h"
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include "platform/rtl/SysUtils.h"

namespace {

QMessageBox::Icon IconOf(int flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons ButtonsOf(int flags)
{
    switch (flags & 0x0F) {
    case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

int ModalResultOf(int button)
{
    switch (button) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrCancel;   // closed with Escape or the title bar
    }
}

QString MessageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Error desconocido.");
    }
}

// Objects still owned when the process ends go while the widget system is still there.
void FreeOwnedAtExit()
{
    Application().FreeAll();
}

bool NamedAs(const QObject *object, const QString &name)
{
    return object && !name.isEmpty() && object->objectName().compare(name, Qt::CaseInsensitive) == 0;
}

}   // namespace

TApplication &TApplication::Instance()
{
    static TApplication instance;
    return instance;
}

QString TApplication::ExeName() const
{
    return QCoreApplication::applicationFilePath();
}

void TApplication::Own(QObject *object)
{
    FOwned.removeAll(nullptr);   // owned objects that were deleted elsewhere
    if (!object || FOwned.contains(object))
        return;
    if (!FExitRoutineAdded && QCoreApplication::instance()) {
        qAddPostRoutine(FreeOwnedAtExit);
        FExitRoutineAdded = true;
    }
    FOwned.append(object);
}

QObject *TApplication::FindOwned(const QString &name) const
{
    for (const QPointer<QObject> &object : FOwned)
        if (NamedAs(object, name))
            return object;
    return nullptr;
}

QObject *FindComponent(const QObject *owner, const QString &name)
{
    for (QObject *child : owner->children())
        if (NamedAs(child, name))
            return child;
    return nullptr;
}

void TApplication::Free(QObject *object)
{
    if (!object)
        return;
    const qsizetype index = FOwned.indexOf(object);
    if (index < 0)
        return;
    FOwned.removeAt(index);
    delete object;
}

void TApplication::FreeAll()
{
    // Last owned first, as the objects made later may use the earlier ones.
    while (!FOwned.isEmpty()) {
        QPointer<QObject> object = FOwned.takeLast();
        delete object.data();
    }
}

bool TApplication::Protect(const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

void TApplication::HandleException(const std::exception_ptr &error)
{
    ShowException(MessageOf(error));
}

void TApplication::ShowException(const QString &message)
{
    if (FExceptionHandler)
        FExceptionHandler(message);
    else
        MessageBox(message, QCoreApplication::applicationName(), MB_OK | MB_ICONERROR);
}

void TApplication::setExceptionHandler(TExceptionHandler handler)
{
    FExceptionHandler = std::move(handler);
}

int TApplication::MessageBox(const QString &text, const QString &caption, int flags)
{
    if (FMessageBoxHook)
        return FMessageBoxHook(text, caption, flags);
    QMessageBox box(IconOf(flags), caption, text, ButtonsOf(flags));
    return ModalResultOf(box.exec());
}

void TApplication::setMessageBoxHook(TMessageBoxHook hook)
{
    FMessageBoxHook = std::move(hook);
}

int TApplication::ExecModal(QDialog *dialog)
{
    if (FModalHook)
        return FModalHook(dialog);
    const int result = dialog->exec();
    return result == QDialog::Rejected ? mrCancel : result;   // Accepted is mrOk
}

void TApplication::setModalHook(TModalHook hook)
{
    FModalHook = std::move(hook);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}
