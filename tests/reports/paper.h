// What the paper tests share: a document printed into a PDF as the program
// prints it, and notes of numbered words to find again on its pages.
#pragma once

#include "pdftext.h"
#include "reports/engine/render.h"

#include <QPdfWriter>
#include <QStringList>

#include <algorithm>

namespace paper {

// Prints the document into a PDF at 600 dpi; returns its page count, 0 when
// the file could not be written.
inline int RenderPdf(const reports::Document &d, const QString &pdf)
{
    QPdfWriter writer(pdf);
    writer.setResolution(600);
    reports::SetupPage(d, &writer);
    return reports::Render(d, &writer);
}

// A note of `words` words, each told from the others by its stem and number.
inline QString Note(int words, const QString &stem)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << stem + QString::number(i);
    return out.join(QLatin1Char(' '));
}

// Whether the word is one of a note's of the stem.
inline bool OfNote(const QString &word, const QString &stem)
{
    if (!word.startsWith(stem) || word.size() == stem.size())
        return false;
    for (qsizetype i = stem.size(); i < word.size(); ++i)
        if (!word.at(i).isDigit())
            return false;
    return true;
}

// Reads a PDF back and tells what is wrong with a row taller than a page,
// the one with the note of `stem`: every page that holds words of the note
// holds, in the row's first lines there, the words that name the row, and
// the pages after the row's first say "(продолжение)" there, its first does
// not. Empty when all is right; `reached` gets the pages the note reaches.
inline QString ContinuedRowFault(const QString &pdf, const QString &stem, const QStringList &names, int *reached)
{
    const PdfPages pages = PdfWords(pdf);
    *reached = 0;
    for (int p = 0; p < pages.size(); ++p) {
        double top = -1;   // of the note's first line on the page
        for (const PdfWord &w : pages[p])
            if (OfNote(w.text, stem) && (top < 0 || w.top < top))
                top = w.top;
        if (top < 0)
            continue;
        ++*reached;
        // Within the row's first four lines on the page (a name of three and
        // the mark under it), never the row above.
        const auto inTheRow = [&](const QString &text) {
            return std::any_of(pages[p].cbegin(), pages[p].cend(),
                               [&](const PdfWord &w) { return w.text == text && w.top > top - 4 && w.top < top + 50; });
        };
        QStringList missing;
        for (const QString &name : names)
            if (!inTheRow(name))
                missing << name;
        if (!missing.isEmpty())
            return QStringLiteral("page %1 of %2 does not say %3").arg(p + 1).arg(pages.size()).arg(missing.join(QStringLiteral(", ")));
        if (inTheRow(QStringLiteral("(продолжение)")) != (*reached > 1))
            return QStringLiteral("page %1 of %2, the row's page %3, says \"(продолжение)\" %4")
                .arg(p + 1)
                .arg(pages.size())
                .arg(*reached)
                .arg(*reached > 1 ? QStringLiteral("not") : QStringLiteral("though it begins there"));
    }
    return {};
}

} // namespace paper
