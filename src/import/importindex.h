// The tables an import pass looks names up in, read once per pass into
// memory instead of one query per sheet row. A name matches as the
// database's "=" matches it: texts by Jet's text compare (letter case
// ignored in every alphabet), numbers and dates by value.
#pragma once

#include "platform/jet/jet.h"

#include <QList>
#include <QString>

#include <array>
#include <map>

namespace import {

// The query an index is read from and the columns of its result that hold
// the name, the value kept for it and the scope.
struct IndexQuery {
    QString sql;
    int name = 0;
    int value = 0;
    QList<int> scope;
};

class NameIndex {
public:
    // Up to two whole numbers that a match must also agree on (the other
    // conditions of the query the index stands for).
    using Scope = std::array<qint64, 2>;

    // Reads every row of the query: the name, the value kept for it and the
    // scope from the query's columns.
    // A row whose name or scope is Null matches nothing and is left out. The
    // first row read wins, as the first row the query yields would. False
    // (the index stays empty) when the query cannot be opened.
    bool load(jet::Database &db, const IndexQuery &query);

    // Adds a row stored after the index was read; an existing entry stays,
    // since the stored row comes after it in the table.
    void add(const jet::Value &name, const jet::Value &value, const Scope &scope = {});

    // The value kept for the name within the scope; Null when none matches.
    jet::Value find(const jet::Value &name, const Scope &scope = {}) const;

    bool isEmpty() const { return m_rows.empty(); }

private:
    struct Key {
        Scope scope;
        jet::Value name;
    };
    struct KeyLess {
        bool operator()(const Key &a, const Key &b) const;
    };
    std::map<Key, jet::Value, KeyLess> m_rows;
};

// The names of a directory in the order the table yields them, for the
// lookup that takes the first row whose name occurs inside a text (Jet's
// InStr, letter case ignored).
class ContainedNames {
public:
    // Reads every row of the query: the name from column 0, the value kept
    // for it from column 1. False (nothing read) when it cannot be opened.
    bool load(jet::Database &db, const QString &sql);
    bool isLoaded() const { return m_loaded; }

    // The value of the first row whose name occurs in the text (an empty
    // name occurs in every text, a Null name in none); Null when none does.
    jet::Value find(const QString &text) const;

private:
    QList<std::pair<QString, jet::Value>> m_rows;
    bool m_loaded = false;
};

} // namespace import
