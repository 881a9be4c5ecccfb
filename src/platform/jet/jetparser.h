// Second stage of the Jet SQL translation: the statement model and the
// parser that builds it from tokens. The model keeps Jet's meaning (names as
// written, Jet operators, Jet function names); the SQLite text is written
// from it by jetsqlbuilder.
#pragma once

#include "platform/jet/jet.h"
#include "platform/jet/jettokenizer.h"

#include <QString>
#include <QVector>
#include <memory>

namespace jet::sql {

struct Select;
struct Expr;
struct TableRef;
using SelectPtr = std::shared_ptr<Select>;
using ExprPtr = std::shared_ptr<Expr>;
using TableRefPtr = std::shared_ptr<TableRef>;

enum class Op {
    Power, Negate, Multiply, Divide, IntDivide, Mod, Add, Subtract, Concat,
    Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    Not, And, Or, Xor, Eqv, Imp,
};

struct Expr {
    enum class Kind {
        Number,      // text: the literal as written
        String,      // text: the value
        Date,        // text: the ISO form
        Boolean,     // True/False; number: -1 or 0
        Null,
        Column,      // qualifier (may be empty) and text (the column name)
        Star,        // qualifier (may be empty): * or alias.*
        Parameter,   // ?
        Unary,       // op, args[0]
        Binary,      // op, args[0], args[1]; And, Or and Concat take every
                     // operand of a chain in args (two or more)
        IsNull,      // args[0]; negated for Is Not Null
        Between,     // args[0] Between args[1] And args[2]; negated
        InList,      // args[0] In (args[1..]); negated
        InSelect,    // args[0] In (select); negated
        Like,        // args[0] Like args[1]; negated
        Exists,      // select
        Subquery,    // a scalar (select)
        Function,    // text: the name as written; args; star for Count(*)
    };
    Kind kind = Kind::Null;
    Op op = Op::Add;
    QString text;
    QString qualifier;
    bool negated = false;
    bool star = false;
    int number = 0;
    int pos = 0;
    int depth = 1;         // height of the tree below and including this node
    QVector<ExprPtr> args;
    SelectPtr select;
};

struct TableRef {
    enum class Kind { Table, Derived, Join };
    enum class JoinType { Inner, Left, Right };
    Kind kind = Kind::Table;
    QString name;          // Table
    QString alias;         // Table, Derived (may be empty)
    SelectPtr select;      // Derived
    JoinType joinType = JoinType::Inner;
    TableRefPtr left, right;   // Join
    ExprPtr on;            // Join
};

struct SelectItem {
    ExprPtr expr;
    QString alias;         // empty when none was given
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct Select {
    enum class Quantifier { All, Distinct, DistinctRow };
    Quantifier quantifier = Quantifier::All;
    bool hasTop = false;
    QString top;           // the number as written
    bool topPercent = false;
    QVector<SelectItem> items;
    QString intoTable;
    QVector<TableRefPtr> from;
    ExprPtr where;
    QVector<ExprPtr> groupBy;
    ExprPtr having;
    // For a compound SELECT the ORDER BY, and TOP, belong to the whole.
    QVector<OrderItem> orderBy;
    struct UnionPart {
        bool all = false;
        SelectPtr select;
    };
    QVector<UnionPart> unions;
};

struct Assignment {
    QString qualifier;
    QString column;
    ExprPtr value;
};

struct Statement {
    enum class Kind {
        Select, Insert, Update, Delete,
        CreateTable, CreateIndex, AlterAddColumn, AlterDropColumn, AlterColumn,
        DropTable, DropIndex,
    };
    Kind kind = Kind::Select;
    SelectPtr select;              // Select (with intoTable for SELECT INTO), Insert ... SELECT
    QString table;                 // Insert, Delete target (qualifier of "T.*"), DDL
    QStringList columns;           // Insert column list
    QVector<ExprPtr> values;       // Insert ... VALUES
    QVector<TableRefPtr> from;     // Update target sources, Delete FROM
    QVector<Assignment> assignments;   // Update
    ExprPtr where;                 // Update, Delete
    // DDL
    TableDef tableDef;
    FieldDef field;
    QString columnName;
    IndexDef index;
};

// Parses one statement (an optional trailing ";" is accepted). On failure
// returns false and fills error (ErrSyntax naming the token and position).
bool parseStatement(const QVector<Token> &tokens, Statement *statement, Error *error);

} // namespace jet::sql
