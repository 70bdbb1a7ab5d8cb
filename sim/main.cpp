// varnik-sim: the device simulator. Device sides are added as the protocols
// arrive; until then it only reports what it is.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("varnik-sim"));
  QTextStream(stdout) << "varnik-sim: no device sides yet\n";
  return 0;
}
