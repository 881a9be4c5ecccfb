// The entry point.
#include "program/program.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // PrepareProcess runs before the QApplication exists; Run starts only once it does.
    program::PrepareProcess();
    QApplication app(argc, argv);
    return program::Run();
}
