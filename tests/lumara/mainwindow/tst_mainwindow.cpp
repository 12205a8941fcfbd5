// The main window without a package: placement on the stored screen, the menu bar's forwarding,
// marks and drag, the navigation bar's modules and remembered sub-pages, the pop-ups, the busy
// overlay, the pending plot action, and the close question's Cancel and No.
#define QTEST_QPA_MOUSE_HANDLING
#include "bll/signaltransfer.h"
#include "modaldriver.h"
#include "pages/pagecontainer.h"
#include "platform/platform.h"
#include "shell/appresources.h"
#include "shell/globalvalues.h"
#include "shell/mainwindows.h"
#include "shell/mainwinframe.h"
#include "shell/menubar.h"
#include "shell/navibar.h"
#include "shell/recentfilewidget.h"
#include "shell/saveimagedialog.h"
#include "shellitems.h"
#include "testmain.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

using namespace ShellTest;

namespace {

// Tests call the menu bar's QML functions by name through this root object, so each name passed to
// invokeMethod must match a function the QML root declares.
QObject *menuRoot(MainWindows &window)
{
    return window.menuBar()->rootObject();
}

// Builds a window with no start file, shows it and waits until it is exposed; on a failed wait it
// returns null, so every caller checks the pointer with QVERIFY before using it. Tests that need
// real mouse events, positions or a visible pop-up use this rather than an unshown stack window.
std::unique_ptr<MainWindows> shownWindow()
{
    auto window = std::make_unique<MainWindows>(QString());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// The settings file and the key are the same path string, so this writes the value under a key
// named after the file's own path. An invalid QVariant removes the key instead, which gives the
// "none stored" row a file with no index at all rather than a null value.
void storeScreenIndex(const QVariant &index)
{
    const QString path = Platform::machinePath(QStringLiteral("userhabit"));
    QSettings habits(path, QSettings::IniFormat);
    habits.setIniCodec("UTF-8");
    if (index.isValid())
        habits.setValue(path, index);
    else
        habits.remove(path);
}

// The widget as built on a screen of that scale factor, which counts while it is built.
template <typename Widget>
std::unique_ptr<Widget> builtAtScale(double scale)
{
    // The scale factor is a global that the widget reads while it is constructed, so it is set
    // just for the constructor and put back at once. The returned widget keeps whatever sizes it
    // derived from that scale, while later tests see the factor as it was before.
    const double before = uiScaleFactor;
    uiScaleFactor = scale;
    auto widget = std::make_unique<Widget>();
    uiScaleFactor = before;
    return widget;
}

// Returns -1 when the frame's page at that index is not a PageContainer, including when there is
// no page there, since qobject_cast of null yields null.
int subPageOf(MainWindows &window, int primary)
{
    auto *page = qobject_cast<PageContainer *>(window.frame()->page(primary));
    return page ? page->currentIndex() : -1;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initAppResources(); }
    void init()
    {
        // Both globals outlive a window and are changed by the tests, so each test starts from
        // mode 0 and no file name. The first imageAction row depends on mode 0: from there the
        // main button gives mode 2.
        imageActionMode = 0;
        currentFileBaseName.clear();
    }

    void placedOnStoredScreen_data();
    void placedOnStoredScreen();
    void maxSizeStoresScreen();
    void titleMarkedOnDataChange();
    void fileActionsWaitForFirstOpen();
    void recentOpensFromArrowOnly();
    void pressesHidePopups();
    void busyOverlay();
    void drag_data();
    void drag();
    void navigation();
    void navigationTextsWhole_data();
    void navigationTextsWhole();
    void imageAction_data();
    void imageAction();
    void imagePopupToggles();
    void imagePopupLabelsFit_data();
    void imagePopupLabelsFit();
    void close_data();
    void close();
};

void TestMainWindow::placedOnStoredScreen_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("none stored") << QVariant();
    QTest::newRow("0") << QVariant(0);
    QTest::newRow("-1") << QVariant(-1);
    // An index equal to the screen count is one past the last screen, so it names none.
    QTest::newRow("equal to the count") << QVariant(int(QGuiApplication::screens().size()));
    QTest::newRow("far beyond") << QVariant(42);
    QTest::newRow("not a number") << QVariant(QStringLiteral("left"));
}

// Any stored index that names no screen places the window on the first, one pixel in and one
// pixel smaller than its available area, scaled by the screen's width.
void TestMainWindow::placedOnStoredScreen()
{
    QFETCH(QVariant, stored);
    storeScreenIndex(stored);
    // Setting the factor to 0.5, which no screen width yields, proves that the constructor
    // recomputed it: an available width under 2000 gives 1.0, under 3000 gives 1.33, and anything
    // wider gives 2.0, so 2560 gives 1.33.
    uiScaleFactor = 0.5;
    MainWindows window{QString()};
    const QScreen *first = QGuiApplication::screens().constFirst();
    const QRect available = first->availableGeometry();
    // The position comes from the full screen geometry but the size from the available area, so on
    // a screen with a task bar the two rectangles differ.
    QCOMPARE(window.pos(), first->geometry().topLeft() + QPoint(1, 1));
    QCOMPARE(window.size(), available.size() - QSize(1, 1));
    QCOMPARE(uiScaleFactor, available.width() < 2000 ? 1.0 : (available.width() < 3000 ? 1.33 : 2.0));
    // The bar's minimum height is 40 scaled and truncated, so at 1.33 it is int(53.2), which is
    // 53.
    QCOMPARE(window.menuBar()->minimumHeight(), int(40 * uiScaleFactor));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
}

void TestMainWindow::maxSizeStoresScreen()
{
    // Index 5 is stored first; after maxSize the window fills the first screen's whole available
    // area, not one pixel less, and the stored index reads 0.
    storeScreenIndex(5);
    auto window = shownWindow();
    QVERIFY(window);
    window->resize(300, 200);
    QVERIFY(QMetaObject::invokeMethod(menuRoot(*window), "maxSize"));
    const QScreen *first = QGuiApplication::screens().constFirst();
    QCOMPARE(window->pos(), first->geometry().topLeft() + QPoint(1, 1));
    QCOMPARE(window->size(), first->availableGeometry().size());
    const QString path = Platform::machinePath(QStringLiteral("userhabit"));
    QSettings habits(path, QSettings::IniFormat);
    QCOMPARE(habits.value(path).toInt(), 0);
}

void TestMainWindow::titleMarkedOnDataChange()
{
    MainWindows window{QString()};
    currentFileBaseName = QStringLiteral("run");
    window.menuBar()->fileName(QStringLiteral("run"));
    // Emitted twice to show that the mark is added only once: the second change leaves "* run",
    // never "* * run".
    emit SignalTransfer::getInstance()->dataFixed();
    QCOMPARE(window.menuBar()->property(QStringLiteral("fileName")), QStringLiteral("* run"));
    emit SignalTransfer::getInstance()->dataFixed();
    QCOMPARE(window.menuBar()->property(QStringLiteral("fileName")), QStringLiteral("* run"));
}

void TestMainWindow::fileActionsWaitForFirstOpen()
{
    MainWindows window{QString()};
    // Before any file has been opened only the buttons in this list stay disabled; open, recent
    // and close are usable at once.
    const QStringList waiting = {QStringLiteral("saveButton"), QStringLiteral("saveAsButton"),
                                 QStringLiteral("imageButton"), QStringLiteral("imageArrow"),
                                 QStringLiteral("whatIsButton")};
    const QStringList ready = {QStringLiteral("openButton"), QStringLiteral("recentButton"),
                               QStringLiteral("recentArrow"), QStringLiteral("closeButton")};
    for (const QString &name : waiting + ready) {
        QQuickItem *item = findItem(window.menuBar(), name);
        QVERIFY2(item, qPrintable(name));
        QCOMPARE(item->isEnabled(), ready.contains(name));
    }
    // The end of a well update stands for the first open completing, after which all nine buttons
    // are enabled.
    emit SignalTransfer::getInstance()->updateWellComplete();
    for (const QString &name : waiting + ready)
        QVERIFY2(findItem(window.menuBar(), name)->isEnabled(), qPrintable(name));
}

void TestMainWindow::recentOpensFromArrowOnly()
{
    auto window = shownWindow();
    QVERIFY(window);
    // The recent button's body alone does not show the list; only its arrow does.
    QVERIFY(clickItem(window->menuBar(), QStringLiteral("recentButton")));
    QVERIFY(!window->recentFileWidget()->isVisible());
    // A real click on the arrow: the window's drag filter must let it through to the view.
    QTest::mouseClick(window->menuBar(), Qt::LeftButton, {},
                      centreOf(findItem(window->menuBar(), QStringLiteral("recentArrow"))));
    QTRY_VERIFY(window->recentFileWidget()->isVisible());
    // The list sits 12 pixels right of the position the menu bar reports for the recent button.
    QCOMPARE(window->recentFileWidget()->x(), window->menuBar()->recentFilePosition() + 12);
    QVERIFY(window->menuBar()->recentFilePosition() > 0);
    // The arrow again closes it.
    QVERIFY(clickItem(window->menuBar(), QStringLiteral("recentArrow")));
    QVERIFY(!window->recentFileWidget()->isVisible());
}

void TestMainWindow::pressesHidePopups()
{
    auto window = shownWindow();
    QVERIFY(window);
    QVERIFY(QMetaObject::invokeMethod(menuRoot(*window), "recentFile"));
    QVERIFY(window->recentFileWidget()->isVisible());
    // A right press and release in the window's far corner hides the list; the navigation bar case
    // below uses QTRY because the list may hide only after queued events.
    QTest::mousePress(window.get(), Qt::RightButton, {}, QPoint(window->width() - 10, window->height() - 10));
    QTest::mouseRelease(window.get(), Qt::RightButton, {}, QPoint(window->width() - 10, window->height() - 10));
    QVERIFY(!window->recentFileWidget()->isVisible());

    QVERIFY(QMetaObject::invokeMethod(menuRoot(*window), "recentFile"));
    QVERIFY(window->recentFileWidget()->isVisible());
    QTest::mouseClick(window->naviBar(), Qt::RightButton, {}, QPoint(5, window->naviBar()->height() - 5));
    QTRY_VERIFY(!window->recentFileWidget()->isVisible());
}

void TestMainWindow::busyOverlay()
{
    auto window = shownWindow();
    QVERIFY(window);
    SignalTransfer *hub = SignalTransfer::getInstance();
    QVERIFY(!window->busyOverlay()->isVisible());
    emit hub->beginBusyStatus();
    QVERIFY(window->busyOverlay()->isVisible());
    // The overlay covers the whole window; after a resize it follows only once events are
    // processed, hence the QTRY below.
    QCOMPARE(window->busyOverlay()->geometry(), window->rect());
    emit hub->endBusyStatus();
    QVERIFY(!window->busyOverlay()->isVisible());

    emit hub->beginBusyStatus();
    window->resize(window->width() - 40, window->height() - 30);
    QTRY_COMPARE(window->busyOverlay()->geometry(), window->rect());
    // The end of a well update hides the overlay as well, not only the end of the busy status.
    emit hub->updateWellComplete();
    QVERIFY(!window->busyOverlay()->isVisible());
}

void TestMainWindow::drag_data()
{
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left") << int(Qt::LeftButton) << true;
    QTest::newRow("right") << int(Qt::RightButton) << false;
}

void TestMainWindow::drag()
{
    QFETCH(int, buttonValue);
    QFETCH(bool, moves);
    const auto button = Qt::MouseButton(buttonValue);
    auto window = shownWindow();
    QVERIFY(window);
    window->resize(600, 400);
    window->move(40, 30);
    QTRY_COMPARE(window->pos(), QPoint(40, 30));
    // The cursor's global target is worked out before the press because the bar moves with the
    // window while dragging; the release is mapped back from that global point. With delta (25,
    // 17) a left drag from (40, 30) ends at (65, 47).
    const QPoint start(window->menuBar()->width() / 2, window->menuBar()->height() / 2);
    const QPoint delta(25, 17);
    const QPoint cursor = window->menuBar()->mapToGlobal(start + delta);
    QTest::mousePress(window->menuBar(), button, {}, start);
    QTest::mouseMove(window->menuBar(), start + delta);
    // Released where the cursor is, wherever the bar is now.
    QTest::mouseRelease(window->menuBar(), button, {}, window->menuBar()->mapFromGlobal(cursor));
    QTRY_COMPARE(window->pos(), moves ? QPoint(40, 30) + delta : QPoint(40, 30));
}

// Modules open their sub-page last chosen; the first open of a file starts at the first page.
void TestMainWindow::navigation()
{
    auto window = shownWindow();
    QVERIFY(window);
    // Each emission records the primary index and the sub-page index, so a click on a module
    // yields its remembered sub-page: 0 on a first visit, 3 when module 2 is opened again.
    QSignalSpy levels(window->naviBar(), &Navibar::updateMenuLeve);
    QQuickWidget *bar = window->naviBar();

    QVERIFY(clickItem(bar, QStringLiteral("module2")));
    QTRY_VERIFY(findItem(bar, QStringLiteral("sub2_3")));
    QVERIFY(clickItem(bar, QStringLiteral("sub2_3")));
    QCOMPARE(window->frame()->currentIndex(), 2);
    QCOMPARE(subPageOf(*window, 2), 3);

    QVERIFY(clickItem(bar, QStringLiteral("module3")));
    QCOMPARE(window->frame()->currentIndex(), 3);
    QVERIFY(!findItem(bar, QStringLiteral("sub2_3")));

    QVERIFY(clickItem(bar, QStringLiteral("module2")));
    QCOMPARE(window->frame()->currentIndex(), 2);
    QCOMPARE(subPageOf(*window, 2), 3);

    QVERIFY(clickItem(bar, QStringLiteral("module4")));
    QTRY_VERIFY(findItem(bar, QStringLiteral("sub4_2")));
    QVERIFY(clickItem(bar, QStringLiteral("sub4_2")));
    QCOMPARE(subPageOf(*window, 4), 2);

    const QList<QList<QVariant>> expected = {{2, 0}, {2, 3}, {3, 0}, {2, 3}, {4, 0}, {4, 2}};
    QCOMPARE(QList<QList<QVariant>>(levels.begin(), levels.end()), expected);

    // After an open: the first module and its first sub-page, the others still remembered.
    emit window->naviBar()->initNaviBar();
    QCOMPARE(window->frame()->currentIndex(), 0);
    QCOMPARE(bar->rootObject()->property("primayIndex").toInt(), 0);
    QCOMPARE(bar->rootObject()->property("subMenuIndex").toInt(), 0);
    QVERIFY(clickItem(bar, QStringLiteral("module4")));
    QCOMPARE(levels.constLast(), (QList<QVariant>{4, 2}));

    // An index without a module changes nothing.
    window->frame()->switchPage(6, 0);
    QCOMPARE(window->frame()->currentIndex(), 4);
    window->frame()->switchPage(-1, 0);
    QCOMPARE(window->frame()->currentIndex(), 4);
}

// Every module and sub-page title reads whole, chosen (bold) or not, at the width the window
// gives the bar (one part in eleven) on screens of each scale factor.
void TestMainWindow::navigationTextsWhole_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("1920 at 1.0") << 1.0 << 1920;
    QTest::newRow("2560 at 1.33") << 1.33 << 2560;
    QTest::newRow("3840 at 2.0") << 2.0 << 3840;
}

void TestMainWindow::navigationTextsWhole()
{
    QFETCH(double, scale);
    QFETCH(int, windowWidth);
    const std::unique_ptr<Navibar> built = builtAtScale<Navibar>(scale);
    Navibar &bar = *built;
    // One part in eleven with integer division: 1920 gives 174, 2560 gives 232 and 3840 gives 349
    // pixels.
    bar.resize(windowWidth / 11, int(900 * scale));
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTRY_COMPARE(bar.rootObject()->width(), qreal(windowWidth / 11));

    auto checkTexts = [&bar] {
        QList<QQuickItem *> texts;
        // The predicate only gathers visible text items and answers false every time, so the
        // search serves as a walk over the whole tree.
        findItemWhere(bar.rootObject(), [&texts](const QQuickItem *item) {
            if (item->isVisible() && item->inherits("QQuickText"))
                texts.append(const_cast<QQuickItem *>(item));
            return false;
        });
        // At least six texts must be found, one for each module title.
        QVERIFY(texts.size() >= 6);
        for (QQuickItem *text : texts) {
            const QString title = text->property("text").toString();
            QVERIFY2(!text->property("truncated").toBool(), qPrintable(title + QStringLiteral(" is cut")));
            QVERIFY2(text->property("contentHeight").toReal() <= text->parentItem()->height(),
                     qPrintable(title + QStringLiteral(" is taller than its button")));
        }
    };
    // The number of sub-pages clicked in each of the six modules, module 0 first.
    const QVector<int> subs = {0, 2, 5, 0, 3, 0};
    for (int module = 0; module < subs.size(); ++module) {
        QVERIFY(clickItem(&bar, QStringLiteral("module%1").arg(module)));
        checkTexts();
        // A failing QVERIFY inside the lambda returns only from the lambda, so the failure is
        // checked here and the test stops.
        if (QTest::currentTestFailed())
            return;
        for (int sub = 0; sub < subs.at(module); ++sub) {
            QVERIFY(clickItem(&bar, QStringLiteral("sub%1_%2").arg(module).arg(sub)));
            QTRY_COMPARE(bar.rootObject()->property("subMenuIndex").toInt(), sub);
            checkTexts();
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestMainWindow::imageAction_data()
{
    QTest::addColumn<QStringList>("steps"); // the menu's signals, or the pop-up's "pick ..." buttons
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    const QString png = QStringLiteral("qrc:/assets/png_icon1.png");
    const QString svg = QStringLiteral("qrc:/assets/svg_icon1.png");
    const QString copy = QStringLiteral("qrc:/assets/copy_icon1.png");
    // In the "what is" row the mode becomes 4 but the button keeps the PNG text and icon; in the
    // row that repeats PNG, a later main-button press returns the mode from 4 to 1.
    QTest::newRow("main button at start: vector") << QStringList{"saveImage"} << 2 << "Save Vector Image" << svg;
    QTest::newRow("PNG chosen") << QStringList{"pick saveClicked"} << 1 << "Save Image" << png;
    QTest::newRow("main button repeats PNG") << QStringList{"pick saveClicked", "whatIs", "saveImage"} << 1
                                             << "Save Image" << png;
    QTest::newRow("copy chosen") << QStringList{"pick copyClicked"} << 3 << "Copy Image" << copy;
    QTest::newRow("main button repeats copy") << QStringList{"pick copyClicked", "saveImage"} << 3 << "Copy Image"
                                              << copy;
    QTest::newRow("vector after PNG") << QStringList{"pick saveClicked", "pick svgClicked", "saveImage"} << 2
                                      << "Save Vector Image" << svg;
    QTest::newRow("what is") << QStringList{"pick saveClicked", "whatIs"} << 4 << "Save Image" << png;
}

void TestMainWindow::imageAction()
{
    QFETCH(QStringList, steps);
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    auto window = shownWindow();
    QVERIFY(window);
    SaveImageDialog *popup = window->saveImageDialog();
    for (const QString &step : steps) {
        // A "pick " step opens the pop-up, then calls the function named after those five
        // characters on its root; every pick hides the pop-up again.
        if (step.startsWith(QLatin1String("pick "))) {
            // The pop-up opens under the image button's arrow, at the scaled size.
            QVERIFY(QMetaObject::invokeMethod(menuRoot(*window), "imageSaveMode"));
            QVERIFY(popup->isVisible());
            // The pop-up sits under the image button's left edge, just below the menu bar, at 161
            // by 174 scaled and truncated, so at 1.33 it is 214 by 231.
            QCOMPARE(popup->geometry(), QRect(window->menuBar()->imageSavePosition(), window->menuBar()->height(),
                                              int(161 * uiScaleFactor), int(174 * uiScaleFactor)));
            auto *view = popup->findChild<QQuickWidget *>();
            QVERIFY(view && view->rootObject());
            QVERIFY(QMetaObject::invokeMethod(view->rootObject(), qPrintable(step.mid(5))));
            QVERIFY(!popup->isVisible());
        } else {
            QVERIFY2(QMetaObject::invokeMethod(menuRoot(*window), qPrintable(step)), qPrintable(step));
        }
    }
    QCOMPARE(imageActionMode, mode);
    QCOMPARE(window->menuBar()->property(QStringLiteral("imageSaveText")), text);
    QCOMPARE(window->menuBar()->property(QStringLiteral("imageSaveIcon")), icon);
}

// The image arrow opens and closes the pop-up under the image button, wherever the button is;
// a press on the window closes it too.
void TestMainWindow::imagePopupToggles()
{
    auto window = shownWindow();
    QVERIFY(window);
    // The position follows the button when the window is resized.
    QQuickItem *button = findItem(window->menuBar(), QStringLiteral("imageButton"));
    QVERIFY(button);
    // Wide enough that the narrower window stays above the pages' minimum width.
    window->resize(1200, 800);
    QTRY_COMPARE(window->menuBar()->imageSavePosition(), int(button->mapToScene(QPointF(0, 0)).x()));
    const int before = window->menuBar()->imageSavePosition();
    window->resize(window->width() - 100, window->height());
    QTRY_COMPARE(window->menuBar()->imageSavePosition(), before - 100);
    QCOMPARE(window->menuBar()->imageSavePosition(), int(button->mapToScene(QPointF(0, 0)).x()));
    // The same call toggles the pop-up: the first shows it, the second hides it, and the third
    // shows it again for the click below.
    QVERIFY(QMetaObject::invokeMethod(menuRoot(*window), "imageSaveMode"));
    QVERIFY(window->saveImageDialog()->isVisible());
    QVERIFY(QMetaObject::invokeMethod(menuRoot(*window), "imageSaveMode"));
    QVERIFY(!window->saveImageDialog()->isVisible());
    QVERIFY(QMetaObject::invokeMethod(menuRoot(*window), "imageSaveMode"));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(window->width() - 10, window->height() - 10));
    QVERIFY(!window->saveImageDialog()->isVisible());
}

// At the size the window gives it, the pop-up shows every label whole, at every scale.
void TestMainWindow::imagePopupLabelsFit_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("button");
    for (double scale : {1.0, 1.33, 2.0})
        for (const char *button : {"copyButton", "svgButton", "saveButton"})
            QTest::addRow("%s at %.2f", button, scale) << scale << QString::fromLatin1(button);
}

void TestMainWindow::imagePopupLabelsFit()
{
    QFETCH(double, scale);
    QFETCH(QString, button);
    const std::unique_ptr<SaveImageDialog> built = builtAtScale<SaveImageDialog>(scale);
    SaveImageDialog &popup = *built;
    // The same size the window gives the pop-up, 161 by 174 times the scale.
    popup.setGeometry(0, 0, int(161 * scale), int(174 * scale));
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    auto *view = popup.findChild<QQuickWidget *>();
    QVERIFY(view && view->rootObject());
    QQuickItem *root = view->rootObject();
    QTRY_COMPARE(root->width(), qreal(int(161 * scale)));
    QQuickItem *item = findItem(view, button);
    QVERIFY(item);
    const QList<QQuickItem *> parts = item->property("contentItem").value<QQuickItem *>()->childItems();
    QQuickItem *label = nullptr;
    // The label is the last child of the button's content that has a non-empty text.
    for (QQuickItem *part : parts)
        if (!part->property("text").toString().isEmpty())
            label = part;
    QVERIFY(label);
    const qreal right = label->mapToItem(root, QPointF(label->width(), 0)).x();
    // The label must end at least two pixels inside the pop-up's width.
    QVERIFY2(right <= root->width() - 2, qPrintable(QStringLiteral("%1 ends at %2 of %3")
                                                        .arg(label->property("text").toString())
                                                        .arg(right)
                                                        .arg(root->width())));
}

void TestMainWindow::close_data()
{
    QTest::addColumn<QString>("title");
    // With -1 the driver answers nothing, so any question would remain unanswered.
    QTest::addColumn<int>("answer"); // -1: no question expected
    QTest::addColumn<bool>("closed");
    // Only a title starting with "* " counts as changed, so a name containing a blank or an empty
    // name closes without a question; Cancel keeps the window open, and No closes it without
    // saving.
    QTest::newRow("unchanged") << "run" << -1 << true;
    QTest::newRow("nothing open") << "" << -1 << true;
    QTest::newRow("name with a blank") << "my run.arlx" << -1 << true;
    QTest::newRow("changed, Cancel") << "* run" << 2 << false;
    QTest::newRow("changed, No") << "* run" << 0 << true;
}

// The window's close button and any other close request ask the same question.
void TestMainWindow::close()
{
    QFETCH(QString, title);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    // Each row runs twice with a fresh window: once through the menu's close and once through
    // QWidget::close.
    for (const bool fromMenu : {true, false}) {
        auto window = shownWindow();
        QVERIFY(window);
        window->menuBar()->fileName(title);
        ModalDriver driver;
        if (answer >= 0)
            driver.answerMessage(answer);
        if (fromMenu)
            QVERIFY(QMetaObject::invokeMethod(menuRoot(*window), "closeWindows"));
        else
            window->close();
        QVERIFY(driver.waitDone());
        if (answer >= 0)
            QCOMPARE(driver.messages(), QStringList{QStringLiteral("Do you want to save you modify? ")});
        QTRY_COMPARE(window->isVisible(), !closed);
        // Checked again after a pause, so a late close, or a window closed and shown again, would
        // fail the row.
        QTest::qWait(50);
        QCOMPARE(window->isVisible(), !closed);
        // At most one message box appears, and only for a changed title.
        QCOMPARE(driver.seen().size(), answer >= 0 ? 1 : 0);
    }
}

LUMARA_TEST_GUI_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
