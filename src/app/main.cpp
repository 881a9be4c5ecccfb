// The entry point.
#include "program/program.h"

#include <QApplication>
#include <sys/stat.h>

int main(int argc, char *argv[])
{
    // Every file the program makes (the database, its copies, archives,
    // exports, prints, the event log) holds children's health records: it is
    // its owner's alone, whatever the session's umask.
    ::umask(077);
    QApplication app(argc, argv);
    return program::Run();
}
