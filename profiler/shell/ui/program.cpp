/*
 * Starts the window program or passes a second start on to the first, and fixes the rendering
 * environment for repeatable pictures. RunWindowProgram tries for a named mutex; without it, the
 * arguments travel over a local socket and the process ends. The holder builds the main window and
 * listens on that socket, where SendToRunningProfiler and HandleRemoteRequest are the two ends of
 * one small protocol. For pictures, PrepareFixedLook comes before the QApplication, because Qt
 * reads those environment variables while building it, and ApplyFixedFont after it.
 */
#include "shell/ui/program.h"

#include "platform/environment.h"
#include "platform/named_mutex.h"
#include "project/ide_install.h"
#include "common/language.h"
#include "common/settings.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_box.h"
#include "shell/ui/texts.h"
#include "shell/state/command_line.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFontDatabase>
#include <QPalette>
#include <QTemporaryFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>

#include <cstdlib>
#include <unistd.h>

namespace ui {
namespace {

// Client and server both derive the socket path here, so they meet without any further agreement.
// The lock's file name is cut at its last slash: "/run/x/a.lock" would give
// "/run/x/profiler.socket".
QString ServerName()
{
    // Beside the named mutexes: a per-user directory nobody else can enter.
    const std::string lock = platform::NamedMutex::LockFilePath("Tempograf");
    return Q(lock.substr(0, lock.rfind('/')) + "/profiler.socket");
}

// The wire format is the request string followed by the argument list, in QDataStream's default
// version. The reader in RunWindowProgram must extract them in this same order.
QByteArray Encode(const QString& request, const std::vector<std::string>& args)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QStringList list;
    for (const std::string& a : args)
        list << Q(a);
    out << request << list;
    return bytes;
}

} // namespace

void PrepareFixedLook(double scale)
{
    // The offscreen platform reports every window call it leaves out; those lines say nothing.
    static QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // The handler is installed once, however often the function is called, because its
            // static initializer runs only once. Every other message goes on to the handler that
            // was there before.
            if (text.startsWith(QLatin1String("This plugin does not support")))
                return;
            if (previous)
                previous(type, context, text);
        });
    // One screen of 1366 x 768 logical pixels, the common laptop's, at the asked scale.
    static QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/tempograf-screen-XXXXXX.json"));
    // The file object is static so that the file outlives this call: the offscreen plugin reads it
    // by name only when the QApplication is built, and QTemporaryFile deletes it on destruction.
    // The sizes are physical pixels: scale 1.5 writes 2049 x 1152, which QT_SCALE_FACTOR divides
    // back to 1366 x 768.
    if (screens.open()) {
        screens.resize(0);
        screens.write(QStringLiteral("{\"screens\": [{\"name\": \"Laptop\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                     "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                          .arg(qRound(1366 * scale))
                          .arg(qRound(768 * scale))
                          .toUtf8());
        // The text must have left the buffer, since the plugin opens the file separately by its
        // name.
        screens.flush();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.fileName()).toLocal8Bit());
    } else {
        // Without the file the pictures still work, but on the offscreen platform's own default
        // screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    // Scaling variables inherited from the user's desktop would otherwise act on top of the fixed
    // factor.
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}

QPalette DarkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), disabled(127, 127, 127);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, QColor(10, 10, 10));
    p.setColor(QPalette::Link, QColor(110, 170, 240));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // This has to follow the calls above: setColor without a group sets the role for the active,
    // inactive and disabled groups alike, and would overwrite the grey.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

bool ApplyFixedFont(const std::string& fontDir)
{
    const int regular = QFontDatabase::addApplicationFont(Q(fontDir + "/DejaVuSans.ttf"));
    QFontDatabase::addApplicationFont(Q(fontDir + "/DejaVuSans-Bold.ttf"));
    // A negative id means that the regular font could not be loaded; font and style then stay as
    // they were. The bold file's result does not affect the return value.
    if (regular < 0)
        return false;
    // The family name is taken from the loaded file, so the font is selected by the name it
    // registered under.
    QFont font(QFontDatabase::applicationFontFamilies(regular).value(0));
    // At the fixed 96 DPI, 9 points are 9 * 96 / 72 = 12 logical pixels.
    font.setPointSize(9);
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    QApplication::setStyle(QStringLiteral("Fusion"));
    return true;
}

// Works without a running event loop, which is why it uses the blocking wait calls. The result
// tells whether a connection came about within two seconds; no reply is read.
bool SendToRunningProfiler(const QString& request, const std::vector<std::string>& args)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(Encode(request, args));
    socket.flush();
    // Nothing else would drive the socket here, so the bytes are pushed out before the connection
    // is closed.
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return true;
}

// Every request first brings the window to the front, and an unknown one does nothing more.
// INSTRUMENT and CLEAN end the process after their run, while ARGS and VIEW leave it open.
void HandleRemoteRequest(MainWindow& window, const QString& request, const std::vector<std::string>& args)
{
    window.showNormal();
    window.raise();
    window.activateWindow();
    if (request == QLatin1String("ARGS")) {
        const shell::CommandLine line = shell::ParseCommandLine(args);
        // A relative path would be resolved against this process's directory, not the sender's, so
        // the sender makes it absolute beforehand.
        const shell::StartupProject p = shell::TakeStartupProject(line, QDir::currentPath().toStdString());
        if (p.taken)
            window.SelectProject(Q(p.programFile));
        return;
    }
    // A remote run starts at once, without the checks and the backup question; afterwards the
    // profiler ends: exit code 1 when a routine header warning was logged, else closed normally.
    // Nothing the run leaves open (the IDE-start notice, the log) keeps the process alive then.
    auto endAfterRun = [&window] {
        QObject::connect(
            &window, &MainWindow::runFinished, &window,
            [&window] {
                // _Exit skips destructors and exit handlers, so the code 1 reaches the caller
                // without the window being closed first.
                if (window.State().LastRunHadHeaderWarning())
                    std::_Exit(1);
                // close() returns false when the window refuses to close; the program then keeps
                // running.
                if (window.close())
                    QCoreApplication::exit(0);
            },
            Qt::SingleShotConnection);
    };
    if (request == QLatin1String("INSTRUMENT")) {
        // Connected before the run starts, so that its end cannot be missed.
        endAfterRun();
        window.StartRun(instrumenter::RunMode::Profiling);
    } else if (request == QLatin1String("CLEAN")) {
        endAfterRun();
        window.StartRun(instrumenter::RunMode::Cleaning);
    } else if (request == QLatin1String("VIEW")) {
        window.ShowTab(shell::MainTab::View);
        window.LoadAndView();
    }
}

int RunWindowProgram(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Single instance: a second start hands its command line to the running profiler and ends.
    platform::NamedMutex instance;
    if (!instance.TryAcquire("Tempograf")) {
        // QCoreApplication keeps a reference to its argument count and may change it, so the probe
        // gets a count of its own. It is gone at the end of this block, before the QApplication is
        // built, as only one application object may exist at a time.
        int dummyArgc = 1;
        QCoreApplication probe(dummyArgc, argv);
        // The running profiler has a current directory of its own: relative paths go absolute.
        if (SendToRunningProfiler(QStringLiteral("ARGS"),
                                  shell::WithAbsoluteProjectPath(args, QDir::currentPath().toStdString())))
            return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tempograf"));

    const std::string programDir = platform::ExecutableDirectory();
    common::SetLanguageDirectory(programDir);
    // The language is set before the main window is built, with English when none is stored.
    common::SetLanguage(common::ReadCfgString("LANGUAGE", "ENGLISH"));

    const shell::CommandLine line = shell::ParseCommandLine(args);
    const shell::StartupProject project = shell::TakeStartupProject(line, QDir::currentPath().toStdString());
    // A project that was named but not taken is reported, and start-up goes on without one.
    if (project.named && !project.taken) {
        ShowMessageBox(nullptr, QStringLiteral("Tempograf: File does not exist\n") + Q(project.testedFile), 1, 0);
        ShowMessageBox(nullptr,
                       QStringLiteral("Tempograf: Commandline parameters\n") + Q(line.projectPath) +
                           QStringLiteral("  ") + Q(line.ideParameter) + QStringLiteral(" ") + Q(line.modeSwitch),
                       1, 0);
    }
    const std::vector<project::IdeListEntry> ides = project::BuildIdeList();
    std::string ideText;
    if (line.kind == 2)
        ideText = line.ideParameter;
    else if (line.kind == 1)
        ideText = line.projectPath;
    // For any other kind the text stays empty and the choice is left to SelectStartupIde.
    const int ide = project::SelectStartupIde(ides, ideText);

    MainWindow window(programDir, int(project.mode));
    window.StartUp(ides, ide, project.taken ? project.programFile : std::string());
    window.MeasureSpeedIndex();

    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(ServerName());
    // Only the mutex holder listens. A start that neither got the mutex nor reached the other
    // process still opens its window, but takes no remote requests.
    if (instance.Held() && server.listen(ServerName())) {
        QObject::connect(&server, &QLocalServer::newConnection, &window, [&server, &window] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QLocalSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QLocalSocket::readyRead, &window, [socket, &window] {
                    QDataStream in(socket->readAll());
                    QString request;
                    QStringList list;
                    in >> request >> list;
                    std::vector<std::string> a;
                    for (const QString& s : list)
                        a.push_back(s.toStdString());
                    HandleRemoteRequest(window, request, a);
                });
            }
        });
    }
    QObject::connect(&window, &MainWindow::newInstanceRequested, &window, [&instance, &server] {
        // The new process must not find this one: release the mutex and the server first.
        server.close();
        instance.Release();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    });
    window.show();
    return app.exec();
}

} // namespace ui
