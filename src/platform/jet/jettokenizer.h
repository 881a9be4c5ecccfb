// First stage of the Jet SQL translation: the text split into tokens.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <QVector>
#include <optional>

namespace jet::sql {

struct Token {
    enum class Type {
        End,          // after the last token
        Word,         // a bare name or keyword: SELECT, child, №docum, 5week
        Bracketed,    // [a name]: never a keyword
        String,       // "..." or '...' with the doubled quotes undone
        Number,       // 12, 7.5, 1e3
        Date,         // #...#, text holds the ISO form of the date
        Parameter,    // ?
        Symbol,       // ( ) , . ! ; * / \ + - & ^ = <> < <= > >=
    };
    Type type = Type::End;
    QString text;
    int pos = 0;      // offset of the token in the statement text

    bool isWord(const char *keyword) const
    {
        return type == Type::Word && text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char *symbol) const
    {
        return type == Type::Symbol && text == QLatin1String(symbol);
    }
};

// Splits a statement into tokens; the last token is End. On a character
// that cannot start a token, an unterminated literal or bracket, or an
// invalid date literal, returns false and fills error (ErrSyntax).
bool tokenize(const QString &sqlText, QVector<Token> *tokens, Error *error);

// The ISO form of the text between the #s of a Jet date literal:
// "yyyy-MM-dd" for a date, "yyyy-MM-dd HH:mm:ss" for a date with a time,
// "1899-12-30 HH:mm:ss" for a time alone (see jettranslate.h).
// Dates are read as Jet reads them: M/d/y (two-digit years 00-29 are
// 20xx, 30-99 are 19xx), y-M-d, d.M.y; blanks around the parts are ignored.
std::optional<QString> isoFromJetDateLiteral(const QString &inner);

} // namespace jet::sql
