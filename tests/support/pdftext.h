// The text of a PDF's first pages as pdftotext lays it out, for tests that
// check what reaches the paper.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

// std::nullopt when pdftotext is not installed.
inline std::optional<QString> PdfText(const QString &pdf, int lastPage = 1)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-l"), QString::number(lastPage), pdf, QStringLiteral("-")});
    if (!text.waitForStarted())
        return std::nullopt;
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput());
}
