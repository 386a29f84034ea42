// The yardstick for start-up time and memory: the least a Qt Widgets
// program does to put a window of the main window's size on the screen.
// With --text the window also shows one line of text, so that the cost of
// loading a font is on both sides of the comparison.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(570, 479);
  window.setWindowTitle("bare");
  if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
    QLabel *label = new QLabel("Running for:      1234.56 minutes", &window);
    label->move(40, 40);
  }
  window.show();
  return app.exec();
}
