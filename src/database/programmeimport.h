// Reading a development programme from an XML file into the development
// tables of a database: result kinds, age groups, programmes, development
// areas, indicator groups, indicators and target results.
//
// The file is untrusted input: a document type declaration (and with it any
// entity definition) is refused, nesting is limited, and the file's texts
// reach the database only as field values of a recordset or as quoted
// literals; an element names a field only when the table has that field.
#pragma once

#include "platform/jet/jet.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

namespace database {

// The part of the file name the import looks for in the folder "Примеры".
inline constexpr char16_t ProgrammeFileNamePart[] = u"ФОП дошкольного образования";

// Chooses the programme file and imports it into db inside one transaction.
// True when no file name matched or the file was read through; false with a
// message when the chosen file is missing, malformed or has another root
// element, and also when a database step failed: then nothing of the file
// is kept and *databaseError says which step failed, or, when no
// databaseError is given, a message shows it.
bool ImportDevelopmentProgrammes(jet::Database &db, jet::Error *databaseError = nullptr);

// Reads and parses one programme file and checks its root element; false
// with *failure (the parser's number and description) when it cannot be used.
bool ReadProgrammeFile(const QString &path, QDomDocument &doc, QString *failure);

// The programme names (`progname` of the section `prog`) a read file holds.
QStringList ProgrammeNames(const QDomElement &root);

// Imports the sections of a read programme file into db inside one
// transaction: everything or, when a database step fails, nothing (then
// *databaseError says which).
bool ImportProgrammeDocument(jet::Database &db, const QDomElement &root, jet::Error *databaseError = nullptr);

// The full path of the chosen programme file among the ".xml" files directly
// in the shipped folder "Примеры", in name order: the first whose name holds
// namePart and whose first `sanpin` element has the wanted text, otherwise
// the last whose name holds namePart; empty when no name holds it.
QString FindProgrammeFile(const QString &namePart, const QString &wantedSanpin);

// Every file under folder whose name ends in extension (exact case), in name
// order, each folder's files before its subfolders'. Depth 1 lists the
// folder alone, each further unit one more level; 0 lists every level.
QStringList ListFiles(const QString &folder, const QString &extension, int depth);

// The first element below start (or start itself) whose name is the last
// step of path and whose node path equals path; a null element when none.
QDomElement FindElementByPath(const QDomNode &start, const QString &path);

// The names of the node's ancestors from the root element down and its own
// name, joined by "/"; empty for a node 2000 or more levels below the root.
QString GetNodePath(const QDomNode &node);

// The element has at least one attribute.
bool HasAttributes(const QDomNode &node);

// Strips blanks at both ends and decodes the HTML entity sequences that
// programme files carry (&amp;, &laquo;, &raquo;, ...), in any letter case.
QString DecodeHtmlEntities(const QString &text);

} // namespace database
