// Jet's functions, collation and LIKE as SQLite extensions.
#pragma once

struct sqlite3;

namespace jet {

// Registers on one connection: the collation JETTEXT, like() with Jet's
// wildcards, the operator helpers the translator emits, and every Jet
// function the program's SQL uses (iif, IsNull, Nz, Year, Month, Day,
// DateSerial, Date, Now, TimeValue, Format, Left, Right, Mid, Len, InStr,
// LCase, UCase, Trim, LTrim, RTrim, Val, CStr, CInt, CLng, CDbl, Int, Abs,
// Round, ...). Returns false when SQLite refused one of them.
bool registerJetFunctions(sqlite3 *db);

} // namespace jet
