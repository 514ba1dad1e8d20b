// The suite's launcher: opens a process module, embeds the window it hands back, forwards the
// window's size to it and closes it when the user leaves.
#include <dlfcn.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <memory>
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

// The values the launcher hands to the module's open entry.
struct TSesion {
    QString Protocolo, Alias, Servidor, Usuario, Clave, Empresa, Parametros, VersionFecha;
};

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

int32_t OpenModule(const TModule &module, const TSesion &s)
{
    return module.ZBrLoadDllW(0, Wide(s.Protocolo), Wide(s.Alias), Wide(s.Servidor), Wide(s.Usuario),
                              Wide(s.Clave), Wide(s.Empresa), Wide(s.Parametros), Wide(s.VersionFecha));
}

// The launcher's window: holds the module's window and keeps it the size of its client area.
class TFrmLauncher : public QWidget {
public:
    TFrmLauncher(QWidget *form, TCambiarTamano cambiarTamano) : FCambiarTamano(cambiarTamano)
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
        FCambiarTamano(event->size().width(), event->size().height());
    }

private:
    TCambiarTamano FCambiarTamano;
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

}   // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zorbix"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Opens a Zorbix process module and embeds its window."));
    parser.addHelpOption();
    const QCommandLineOption moduleOption("module", "Process module file.", "file",
                                          QDir(app.applicationDirPath()).filePath("CNmQorva.yfrt"));
    const QCommandLineOption protocolOption("protocol", "Connection protocol.", "text", "DCOM");
    const QCommandLineOption aliasOption("alias", "Connection alias (empty: the embedded database).", "text", "");
    const QCommandLineOption serverOption("server", "Application server.", "text", "localhost");
    const QCommandLineOption userOption("user", "User; the password is read from ZORBIX_PASSWORD.", "text", "ADMIN");
    const QCommandLineOption companyOption("company", "Company code.", "number", "1");
    const QCommandLineOption paramsOption("params", "Extra parameters.", "text", "");
    const QCommandLineOption clientOption("client", "Client version and date, separated by ';'.", "text",
                                          "1.0.0.0;" + FormatDateTime("dd/mm/yyyy", Date()));
    const QCommandLineOption quitOption("quit-after-ms", "Quit this many milliseconds after the window shows; failures are written out, not shown.", "ms");
    const QCommandLineOption shotOption("screenshot", "Save the window to this file when quitting.", "file");
    parser.addOptions({moduleOption, protocolOption, aliasOption, serverOption, userOption, companyOption,
                       paramsOption, clientOption, quitOption, shotOption});
    parser.process(app);

    const TSesion sesion{parser.value(protocolOption), parser.value(aliasOption), parser.value(serverOption),
                         parser.value(userOption), qEnvironmentVariable("ZORBIX_PASSWORD"),
                         parser.value(companyOption), parser.value(paramsOption), parser.value(clientOption)};
    int tag = 0;
    if (!TryStrToInt(sesion.Empresa, tag)) {
        std::fprintf(stderr, "%s: not a company code\n", qPrintable(sesion.Empresa));
        return 2;
    }
    Application().setTag(tag);
    // Unattended runs write failures out instead of waiting on a message box.
    Application().setExceptionHandler(parser.isSet(quitOption) ? LogOnly : ShowAndLog);

    TModule module;
    if (!LoadModule(parser.value(moduleOption), module))
        return 1;

    int result = 1;
    const int32_t handle = OpenModule(module, sesion);
    QWidget *form = handle ? QWidget::find(WId(uint32_t(handle))) : nullptr;
    std::unique_ptr<QWidget> window;
    if (form) {
        window = std::make_unique<TFrmLauncher>(form, module.CambiarTamano);
        window->show();
        if (parser.isSet(quitOption))
            QTimer::singleShot(parser.value(quitOption).toInt(), window.get(),
                               [w = window.get(), shot = parser.value(shotOption)] { QuitWhenShown(w, shot); });
        result = app.exec();
    } else {
        std::fprintf(stderr, "the module opened no window\n");
    }
    module.ZBrUnLoadDll();
    window.reset();
    dlclose(module.Handle);
    return result;
}
