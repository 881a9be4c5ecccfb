/*
 * Answers name lookups from rows read once from a query. NameIndex keeps a map ordered by scope,
 * then by name through compareNames; load and add fill it, and find looks keys up under that same
 * ordering. ContainedNames keeps rows in read order for a front-to-back scan. Each load clears
 * what an earlier load read.
 */
#include "import/importindex.h"

#include "platform/jet/jetcompare.h"

namespace import {

namespace {

// Numbers and dates compare by value and stand before texts, which never
// equal a number in a comparison with a numeric field.
int compareNames(const jet::Value &a, const jet::Value &b)
{
    if (a.isText() || b.isText()) {
        if (a.isText() && b.isText())
            return jet::compareText(a.toString(), b.toString());
        // Any text sorts after any number or date, so mixed keys order consistently and never
        // compare equal.
        return a.isText() ? 1 : -1;
    }
    // Two Ints compare exactly; any other pair goes through double, so Int 3 and double 3.0
    // compare equal.
    if (a.kind() == jet::Value::Kind::Int && b.kind() == jet::Value::Kind::Int)
        return a.toInt() < b.toInt() ? -1 : (a.toInt() > b.toInt() ? 1 : 0);
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

bool NameIndex::KeyLess::operator()(const Key &a, const Key &b) const
{
    if (a.scope != b.scope)
        return a.scope < b.scope;
    return compareNames(a.name, b.name) < 0;
}

bool NameIndex::load(jet::Database &db, const IndexQuery &query)
{
    m_rows.clear();
    auto rs = db.openRecordset(query.sql, jet::RecordsetType::Snapshot);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        Scope s{};
        bool matches = true;
        // At most two scope columns are read; a Null one clears matches, but the remaining columns
        // are still read.
        for (int k = 0; k < query.scope.size() && k < int(s.size()); ++k) {
            const jet::Value v = rs->field(query.scope.at(k));
            matches = matches && !v.isNull();
            s[size_t(k)] = v.toInt();
        }
        if (matches)
            add(rs->field(query.name), rs->field(query.value), s);
    }
    return true;
}

void NameIndex::add(const jet::Value &name, const jet::Value &value, const Scope &scope)
{
    if (!name.isNull())
        m_rows.try_emplace(Key{scope, name}, value);
}

jet::Value NameIndex::find(const jet::Value &name, const Scope &scope) const
{
    const auto it = m_rows.find(Key{scope, name});
    return it == m_rows.end() ? jet::Value() : it->second;
}

bool ContainedNames::load(jet::Database &db, const QString &sql)
{
    m_rows.clear();
    // Marked loaded before the query opens, so isLoaded is true even when it fails, and find then
    // returns Null.
    m_loaded = true;
    auto rs = db.openRecordset(sql, jet::RecordsetType::Snapshot);
    if (!rs)
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        const jet::Value name = rs->field(0);
        if (!name.isNull())
            m_rows.append({name.toString(), rs->field(1)});
    }
    return true;
}

jet::Value ContainedNames::find(const QString &text) const
{
    for (const auto &[name, value] : m_rows) {
        if (name.isEmpty() || jet::findText(text, name, 0, true) >= 0)
            return value;
    }
    return {};
}

} // namespace import
