// The Jet layer's errors in the terms of the file messages: which of them
// are conditions of a file or disk, and the text for a failed step on a
// database file named by its role (the working database, a copy read, a
// copy written).
#pragma once

#include "platform/jet/jet.h"
#include "platform/ui/fileerrors.h"

#include <optional>

namespace core {

// The cause when the error is a condition of the file or the disk; nothing
// for the errors of the data or the statement. The cause the system gave
// (the errno the error carries) stands before what the error's number says.
std::optional<ui::FileCause> FileCauseOf(const jet::Error &error);

// The cause and what to do, for a file or disk condition; otherwise the
// layer's description.
QString ErrorDescription(const jet::Error &error, ui::FileRole role, const QString &path);

// The cause and what to do, for a file or disk condition; otherwise the
// layer's "Ошибка: <number> <description>".
QString DatabaseFileProblem(const jet::Error &error, ui::FileRole role, const QString &path);

} // namespace core
