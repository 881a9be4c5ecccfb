/*
 * Runs tokenizer, parser and builder in turn, returning an Invalid translation that carries the
 * first failing stage's error, and writes text as SQLite literals.
 */
#include "platform/jet/jettranslate.h"

#include "platform/jet/jetparser.h"
#include "platform/jet/jetsqlbuilder.h"
#include "platform/jet/jettokenizer.h"

namespace jet {

Translation translate(const QString &jetSql, const SchemaLookup &schema, const TranslateOptions &options)
{
    Translation invalid;
    QVector<sql::Token> tokens;
    if (!sql::tokenize(jetSql, &tokens, &invalid.error))
        return invalid;
    sql::Statement statement;
    if (!sql::parseStatement(tokens, &statement, &invalid.error))
        return invalid;
    return sql::buildTranslation(statement, schema, options);
}

QString sqliteTextLiteral(const QString &text)
{
    QString body = text;
    body.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Text without NUL is simply quoted: "it's" gives 'it''s'.
    if (!body.contains(QChar(0)))
        return QLatin1Char('\'') + body + QLatin1Char('\'');
    // SQLite's tokenizer stops at a NUL, so such a character is spliced in.
    const QStringList parts = body.split(QChar(0));
    QStringList quoted;
    for (const QString &p : parts)
        quoted.append(QLatin1Char('\'') + p + QLatin1Char('\''));
    // "a", NUL, "b" gives ('a' || char(0) || 'b').
    return QLatin1Char('(') + quoted.join(QStringLiteral(" || char(0) || ")) + QLatin1Char(')');
}

} // namespace jet
