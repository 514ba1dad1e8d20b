// The suite's launcher: opens a process module, embeds the window it hands back, forwards the
// window's size to it and closes it when the user leaves.
#include <dlfcn.h>
#include <QApplication>
#include <QCloseEvent>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdio>
#include <optional>
#include "platform/db/DB.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "suite/appserver/AppSession.h"
#include "suite/components/VClientDataSet.h"
#include "suite/components/VDCOMConnection.h"

namespace {

using TZBrLoadDllW = int32_t (*)(int32_t, const char16_t *, const char16_t *, const char16_t *, const char16_t *,
                                 const char16_t *, const char16_t *, const char16_t *, const char16_t *);
using TZBrUnLoadDll = void (*)();
using TCambiarTamano = void (*)(int32_t, int32_t);

// The module's entries the launcher calls.
struct TModule {
    void *Handle = nullptr;
    TZBrLoadDllW ZBrLoadDllW = nullptr;
    TZBrUnLoadDll ZBrUnLoadDll = nullptr;
    TCambiarTamano CambiarTamano = nullptr;
};

// Arguments 2 to 9 of the module's open entry.
struct TSession {
    QString Protocol, Alias, Server, User, Password, Company, ExtraParameters, ClientVersionAndDate;
};

struct TOptions {
    QString ModuleFile;   // empty: the module beside the launcher
    TSession Session;
    int Company = 0;
    std::optional<int> QuitAfterMs;
    QString ScreenshotFile;
};

QStringList Arguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Help and argument errors are answered from the command line alone, before the application
// object exists, so that they need no window system. Gives the exit code when there is nothing
// more to do.
std::optional<int> ReadOptions(const QStringList &arguments, TOptions &options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Opens a Zorbix process module and embeds its window.");
    // Qt's own options are not taken: they would need the application object. The platform comes
    // from QT_QPA_PLATFORM.
    const QCommandLineOption help({"h", "help"}, "Displays this help.");
    const QCommandLineOption module("module", "Process module file (default: CNmQorva.yfrt beside the launcher).",
                                    "file");
    const QCommandLineOption protocol("protocol", "Connection protocol.", "text", "DCOM");
    const QCommandLineOption alias("alias", "Connection alias (empty: the embedded database).", "text", "");
    const QCommandLineOption server("server", "Application server.", "text", "localhost");
    const QCommandLineOption user("user", "User; the password is read from ZORBIX_PASSWORD.", "text", "ADMIN");
    const QCommandLineOption company("company", "Company code.", "number", "1");
    const QCommandLineOption params("params", "Extra parameters.", "text", "");
    const QCommandLineOption client("client", "Client version and date, separated by ';'.", "text",
                                    "1.0.0.0;" + FormatDateTime("dd/mm/yyyy", Date()));
    const QCommandLineOption quit("quit-after-ms",
                                  "Quit this many milliseconds after the window shows; failures are written out, "
                                  "not shown.",
                                  "ms");
    const QCommandLineOption shot("screenshot", "Save the window to this file when quitting.", "file");
    parser.addOptions({help, module, protocol, alias, server, user, company, params, client, quit, shot});
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        // Without an application object the parser cannot name the program itself.
        const QString program = QFileInfo(arguments.value(0)).fileName();
        std::fputs(qPrintable(parser.helpText().replace("<executable_name>", program)), stdout);
        return 0;
    }
    if (!TryStrToInt(parser.value(company), options.Company)) {
        std::fprintf(stderr, "%s: no es un código de empresa\n", qPrintable(parser.value(company)));
        return 2;
    }

    options.ModuleFile = parser.value(module);
    options.Session = {parser.value(protocol), parser.value(alias), parser.value(server), parser.value(user),
                       qEnvironmentVariable("ZORBIX_PASSWORD"), parser.value(company), parser.value(params),
                       parser.value(client)};
    options.ScreenshotFile = parser.value(shot);
    if (parser.isSet(quit))
        options.QuitAfterMs = parser.value(quit).toInt();
    return std::nullopt;
}

const char16_t *Wide(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

bool LoadModule(const QString &path, TModule &module)
{
    module.Handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module.Handle) {
        std::fprintf(stderr, "%s\n", dlerror());
        return false;
    }
    module.ZBrLoadDllW = reinterpret_cast<TZBrLoadDllW>(dlsym(module.Handle, "ZBrLoadDllW"));
    module.ZBrUnLoadDll = reinterpret_cast<TZBrUnLoadDll>(dlsym(module.Handle, "ZBrUnLoadDll"));
    module.CambiarTamano = reinterpret_cast<TCambiarTamano>(dlsym(module.Handle, "CambiarTamano"));
    if (module.ZBrLoadDllW && module.ZBrUnLoadDll && module.CambiarTamano)
        return true;
    std::fprintf(stderr, "%s: not a process module\n", qPrintable(path));
    dlclose(module.Handle);
    return false;
}

// The module's window, or null when the open failed (its handler has told why).
QWidget *OpenModule(const TModule &module, const TSession &s)
{
    const int32_t handle = module.ZBrLoadDllW(0, Wide(s.Protocol), Wide(s.Alias), Wide(s.Server), Wide(s.User),
                                              Wide(s.Password), Wide(s.Company), Wide(s.ExtraParameters),
                                              Wide(s.ClientVersionAndDate));
    return handle ? QWidget::find(WId(uint32_t(handle))) : nullptr;
}

// The launcher's window: holds the module's window, keeps it the size of its client area and
// closes the module when the user closes the window (a load run then stops at its next row).
class TFrmLauncher : public QWidget {
public:
    TFrmLauncher(QWidget *form, const TModule &module) : FModule(module)
    {
        setWindowTitle(form->windowTitle());
        form->setParent(this);
        form->move(0, 0);
        resize(form->size());
        form->show();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        FModule.CambiarTamano(event->size().width(), event->size().height());
    }

    void closeEvent(QCloseEvent *event) override
    {
        FModule.ZBrUnLoadDll();
        QWidget::closeEvent(event);
    }

private:
    const TModule &FModule;
};

void LogOnly(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

void ShowAndLog(const QString &message)
{
    LogOnly(message);
    Application().MessageBox(message, QCoreApplication::applicationName(), MB_OK | MB_ICONERROR);
}

// What the screen shows of the window, once it is on the screen and painted.
void SaveScreenshot(QWidget &window, const QString &fileName)
{
    window.repaint();
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    if (!shot.save(fileName))
        std::fprintf(stderr, "%s: screenshot not saved\n", qPrintable(fileName));
}

// Quits, after saving the screenshot when one is asked for; a window not yet on the screen is
// waited for.
void QuitWhenShown(QWidget *window, const QString &shotFile)
{
    if (!window->windowHandle()->isExposed()) {
        QTimer::singleShot(10, window, [window, shotFile] { QuitWhenShown(window, shotFile); });
        return;
    }
    if (!shotFile.isEmpty())
        SaveScreenshot(*window, shotFile);
    QCoreApplication::quit();
}

int RunModuleWindow(QApplication &app, const TModule &module, const TOptions &options)
{
    QWidget *form = OpenModule(module, options.Session);
    if (!form) {
        std::fprintf(stderr, "the module opened no window\n");
        return 1;
    }
    TFrmLauncher window(form, module);
    window.show();
    if (options.QuitAfterMs)
        QTimer::singleShot(*options.QuitAfterMs, &window,
                           [&window, &options] { QuitWhenShown(&window, options.ScreenshotFile); });
    const int result = app.exec();
    // Also after a close that waited for a load run: the module's objects go before the window.
    module.ZBrUnLoadDll();
    return result;
}

// The module is opened for an existing company only. Asked through the session's application
// server, which the module then goes on using.
bool CompanyExists(const TSession &session, int company)
{
    SetSessionLogin(session.Alias, session.User, session.Password);
    VDCOMConnection connection;
    VClientDataSet empresa;
    empresa.setProviderName(QStringLiteral("DtsPGeneral"));
    empresa.setRemoteServer(&connection);
    empresa.setSQL({QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE"), QStringLiteral("WHERE COD_EMPR = :P_COD_EMPR")});
    empresa.Params().ParamByName(QStringLiteral("P_COD_EMPR"))->setAsInteger(company);
    empresa.Open();
    return !empresa.IsEmpty();
}

bool CheckCompany(const TSession &session, int company)
{
    return Application().Protect([&] {
        if (!CompanyExists(session, company))
            throw Exception(QStringLiteral("La empresa %1 no existe: el módulo no se abre.").arg(company));
    });
}

}   // namespace

int main(int argc, char *argv[])
{
    TOptions options;
    if (const std::optional<int> exitCode = ReadOptions(Arguments(argc, argv), options))
        return *exitCode;

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zorbix"));
    if (options.ModuleFile.isEmpty())
        options.ModuleFile = QDir(app.applicationDirPath()).filePath("CNmQorva.yfrt");
    Application().setTag(options.Company);
    // Unattended runs write failures out instead of waiting on a message box.
    Application().setExceptionHandler(options.QuitAfterMs ? LogOnly : ShowAndLog);

    TModule module;
    if (!LoadModule(options.ModuleFile, module))
        return 1;
    int result = 2;
    if (CheckCompany(options.Session, options.Company))
        result = RunModuleWindow(app, module, options);
    module.ZBrUnLoadDll();   // what a failed open left behind
    dlclose(module.Handle);
    return result;
}
