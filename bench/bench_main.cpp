// Benchmarks of the hot paths. Each result is one line
// "BENCH <name> <value> <unit>". Not a test: nothing here fails on speed.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  out << "BENCH noop 0 ns\n";
  return 0;
}
