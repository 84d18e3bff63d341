#include "app/startup.h"

#include "about/u_oprogramie.h"
#include "app/adjust_board.h"
#include "app/board_input.h"
#include "app/child_lock.h"
#include "app/default_folder.h"
#include "app/u_operacje.h"
#include "board/board.h"
#include "platform/sound.h"
#include "settings/u_parametry.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <memory>

// Q_INIT_RESOURCE does not work inside a namespace, so this function stays at global scope.
void kirelaInitResources()
{
    Q_INIT_RESOURCE(kirela);
}

bool loadQtTranslations(const QString &folder)
{
    // If loading fails, the unique_ptr deletes the translator; after release() it belongs to its
    // parent, the application.
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_pl"), folder))
        return false;
    return QCoreApplication::installTranslator(translator.release());
}

bool loadQtTranslations()
{
    return loadQtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

void initApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kirela"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kirela/kirela.png")));
    loadQtTranslations();
}

std::unique_ptr<QApplication> startApplication(int &argc, char **argv)
{
    kirelaInitResources();
    auto app = std::make_unique<QApplication>(argc, argv);
    initApplication();
    return app;
}

void createWindows(const QString &startFolder, const BoardAdjustments &adjustments)
{
    app::setStartFolder(startFolder);
    new TFOperacje();
    new TFParametry(FOperacje);
    FOperacje->FollowSettings(FParametry);
    // Typing the word ends the lock as "Dostosowanie…" would.
    QObject::connect(new ChildLock(FOperacje), &ChildLock::lockedChanged, FOperacje, [](bool locked) {
        BoardAdjustments now = FOperacje->board()->adjustments();
        now.kiosk = locked;
        FOperacje->board()->setAdjustments(now);
    });
    BoardInput *input = new BoardInput(FOperacje);
    QObject::connect(FParametry, &TFParametry::folderChanged, input, &BoardInput::tilesLoaded);
    adjustBoard(FOperacje, adjustments);
    // The about window is made when it first opens.
}

void showMainWindow()
{
    // Centred on the desktop first; the window's own show handler then fits
    // it to the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = FOperacje->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        FOperacje->move(frame.topLeft());
    }
    FOperacje->show();
    BoardInput::of(FOperacje)->windowShown();
    if (FOperacje->board()->adjustments().kiosk)
        ChildLock::of(FOperacje)->lock();
}

void destroyWindows()
{
    delete FOprogramie;
    delete FParametry;
    delete FOperacje;
    app::setStartFolder(QString());
}

int runKirela(int argc, char **argv, const QString &startFolder,
              const BoardAdjustments &adjustments)
{
    const std::unique_ptr<QApplication> app = startApplication(argc, argv);
    createWindows(startFolder, adjustments);
    showMainWindow();
    const int status = app->exec();
    destroyWindows();
    platform::closeSoundDevice();
    // Everything of the program's own is closed by now. On Wayland, Qt's
    // teardown of its connection may wait for ever on its own event thread
    // (seen with Qt 6.4 on a busy machine: the window gone, the process
    // left behind), so the program ends here without it.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
