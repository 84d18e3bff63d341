// The toolkit's floor for the start-up benchmark: the least a Qt Widgets
// program does to show what Kirela shows. One window with a menu bar and nine
// labels, laid out like Kirela's board at the same screen size and in the
// same letters; a press on a label shows its text over the whole window at
// 213 pixels, and a press on that returns to the labels. Nothing else: no
// folder, no dialogs, no sound.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <array>

namespace {

class PressLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onPress;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (onPress)
            onPress();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.menuBar()->addAction(QStringLiteral("Ustawienia"));
    window.menuBar()->addAction(QStringLiteral("o programie"));

    auto *client = new QWidget(&window);
    window.setCentralWidget(client);

    // Kirela's board at this screen size: tiles scaled from 194 x 194 by
    // 1.7 x width/1366 and 1.1 x height/768, a gap of 6 pixels.
    QSize screen(1366, 768);
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screen = primary->geometry().size();
    const int tileW = int(194 * (screen.width() / 1366.0 * 1.7));
    const int tileH = int(194 * (screen.height() / 768.0 * 1.1));
    const int gap = 6;

    QFont tileFont(QStringLiteral("Arial"));
    tileFont.setBold(true);
    tileFont.setPointSize(42);
    QFont fullFont(QStringLiteral("Arial"));
    fullFont.setBold(true);
    fullFont.setPixelSize(213);

    auto *full = new PressLabel(client);
    full->setAlignment(Qt::AlignCenter);
    full->setFont(fullFont);
    full->setAutoFillBackground(true);
    full->hide();

    const std::array<const char *, 9> syllables = {"ba", "bo", "la", "le", "ma", "mi", "mu", "pa", "ta"};
    std::array<PressLabel *, 9> labels{};
    for (int i = 0; i < 9; ++i) {
        auto *label = new PressLabel(QString::fromUtf8(syllables[i]), client);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(tileFont);
        label->setFrameStyle(QFrame::Panel | QFrame::Raised);
        label->setAutoFillBackground(true);
        label->setGeometry(4 + (i % 3) * (tileW + gap), 2 + (i / 3) * (tileH + gap), tileW, tileH);
        labels[i] = label;
    }
    for (PressLabel *label : labels) {
        label->onPress = [label, &labels, full, client] {
            for (PressLabel *l : labels)
                l->hide();
            full->setGeometry(client->rect());
            full->setText(label->text());
            full->show();
        };
    }
    full->onPress = [&labels, full] {
        full->hide();
        for (PressLabel *l : labels)
            l->show();
    };

    const int width = 3 * tileW + 3 * gap + gap / 2;
    const int height = 3 * tileH + 8 * gap;
    window.setFixedSize(width, height);
    window.move((screen.width() - width) / 2, 10);
    window.show();
    return app.exec();
}
