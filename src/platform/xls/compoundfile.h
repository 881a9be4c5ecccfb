// The compound-file layer of a workbook: libgsf opens the file and hands us
// the bytes of its "Workbook" stream.
#pragma once

#include <QByteArray>
#include <QString>

namespace xls::detail {

enum class StreamResult { Ok, CannotOpen, NotCompound, NoWorkbook, OldFormat, TooLarge, Damaged };

// Workbook streams above this size are refused: no school directory comes
// near it, and it bounds what a hostile file can make us hold.
inline constexpr qint64 kMaxStreamSize = 32 * 1024 * 1024;

StreamResult readWorkbookStreamFromFile(const QString &path, QByteArray *stream);
StreamResult readWorkbookStreamFromData(const QByteArray &fileData, QByteArray *stream);

} // namespace xls::detail
