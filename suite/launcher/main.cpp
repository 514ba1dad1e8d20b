// The suite's launcher: opens a process module, embeds the window it hands back, forwards the
// window's size to it and closes it when the user leaves.
#include <dlfcn.h>
#include <QApplication>
#include <QCloseEvent>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdio>
#include <optional>
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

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
    QString ModuleFile;
    TSession Session;
    std::optional<int> QuitAfterMs;
    QString ScreenshotFile;
};

TOptions ReadOptions(const QApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Opens a Zorbix process module and embeds its window.");
    parser.addHelpOption();
    const QCommandLineOption module("module", "Process module file.", "file",
                                    QDir(app.applicationDirPath()).filePath("CNmQorva.yfrt"));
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
    parser.addOptions({module, protocol, alias, server, user, company, params, client, quit, shot});
    parser.process(app);

    TOptions options{parser.value(module),
                     {parser.value(protocol), parser.value(alias), parser.value(server), parser.value(user),
                      qEnvironmentVariable("ZORBIX_PASSWORD"), parser.value(company), parser.value(params),
                      parser.value(client)},
                     std::nullopt,
                     parser.value(shot)};
    if (parser.isSet(quit))
        options.QuitAfterMs = parser.value(quit).toInt();
    return options;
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

}   // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zorbix"));
    const TOptions options = ReadOptions(app);

    int company = 0;
    if (!TryStrToInt(options.Session.Company, company)) {
        std::fprintf(stderr, "%s: not a company code\n", qPrintable(options.Session.Company));
        return 2;
    }
    Application().setTag(company);
    // Unattended runs write failures out instead of waiting on a message box.
    Application().setExceptionHandler(options.QuitAfterMs ? LogOnly : ShowAndLog);

    TModule module;
    if (!LoadModule(options.ModuleFile, module))
        return 1;
    const int result = RunModuleWindow(app, module, options);
    module.ZBrUnLoadDll();   // what a failed open left behind
    dlclose(module.Handle);
    return result;
}
