/*
 * Turns a token list that ends in an End token into a Statement tree: SELECT queries with UNION,
 * joins and derived tables, INSERT, UPDATE and DELETE, and the CREATE, ALTER and DROP forms for
 * tables and indexes. parseStatement checks the list's last token, then Parser::parse picks the
 * statement kind from the first word and calls one parse method per statement, which in turn call
 * the query and expression methods. Parser keeps a cursor into the tokens, a count of nested calls
 * and a sticky failure flag with the first error. Once that flag is set, no accept or expect call
 * matches, so the methods unwind with partial results and parse reports the first error only.
 * Expressions go by recursive descent, one method per precedence level from Imp (loosest) down to
 * literals and names, and operator nodes record their tree depth so that nesting of both kinds
 * stays bounded.
 */
#include "platform/jet/jetparser.h"

#include <QSet>

namespace jet::sql {

namespace {

// Words that end a name list or an expression; they are never taken as a
// table alias or a bare column name.
const QSet<QString> &reservedWords()
{
    // Built once on first use. isReserved compares it against the lowercased text of Word tokens,
    // so the match ignores case. It is the reason an unquoted alias or column never swallows a
    // clause keyword: in "FROM t INNER JOIN u", the word INNER is not read as an alias of t.
    static const QSet<QString> words = {
        QStringLiteral("select"), QStringLiteral("from"), QStringLiteral("where"),
        QStringLiteral("group"), QStringLiteral("by"), QStringLiteral("having"),
        QStringLiteral("order"), QStringLiteral("union"), QStringLiteral("on"),
        QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
        QStringLiteral("xor"), QStringLiteral("eqv"), QStringLiteral("imp"),
        QStringLiteral("mod"), QStringLiteral("like"), QStringLiteral("between"),
        QStringLiteral("in"), QStringLiteral("is"), QStringLiteral("as"),
        QStringLiteral("into"), QStringLiteral("set"), QStringLiteral("values"),
        QStringLiteral("join"), QStringLiteral("inner"), QStringLiteral("left"),
        QStringLiteral("right"), QStringLiteral("outer"), QStringLiteral("asc"),
        QStringLiteral("desc"), QStringLiteral("distinct"), QStringLiteral("distinctrow"),
        QStringLiteral("top"), QStringLiteral("all"), QStringLiteral("null"),
        QStringLiteral("exists"), QStringLiteral("with"),
    };
    return words;
}

// The parser and the builder walk nested constructs recursively, so their
// depth is bounded; SQLite's own parser gives up on less than a hundred
// nested levels, so these bounds refuse nothing it would run. Chains of And,
// Or and & are one node however long they are.
constexpr int MaxDepth = 400;        // nested parentheses, subqueries, Not, ...
// MaxDepth counts live DepthGuard objects, that is, recursion of the parse methods. MaxTreeDepth
// limits the depth value kept on each expression node, which is one more than its deepest
// argument.
constexpr int MaxTreeDepth = 100;    // nested operators such as ((a + b) * c) - d ...

// A recursive-descent parser over one token list, good for a single parse call. Every method first
// looks at m_failed, or relies on accept and expect doing so, so that after an error nothing more
// is consumed or built.
class Parser {
public:
    explicit Parser(const QVector<Token> &tokens) : m_tokens(tokens) {}

    bool parse(Statement *st, Error *error);

private:
    // Held by reference. The list given to parseStatement must outlive the Parser, which it does
    // there because the Parser is a local. Tokens returned by peek and next are references into
    // this list and stay valid for the whole parse.
    const QVector<Token> &m_tokens;
    // Index of the current token. It never moves past the last token, which parseStatement
    // guarantees is End.
    int m_pos = 0;
    // The number of DepthGuard objects alive at this moment. It rises on entry to a guarded method
    // and falls on exit, even when that method fails.
    int m_depth = 0;
    // The first failure wins: fail and failHere return at once when this is already set.
    // parseTablePrimary clears it once, to retry with another reading, and parseFieldDef sets it
    // directly.
    bool m_failed = false;
    Error m_error;

    // Clamps to the last index, so looking past the end yields the End token instead of reading
    // out of range. With three tokens and m_pos 1, peek(5) gives index 2. This depends on the list
    // being non-empty, which parseStatement checks.
    const Token &peek(int ahead = 0) const
    {
        const int i = std::min(m_pos + ahead, int(m_tokens.size()) - 1);
        return m_tokens.at(i);
    }
    // Returns the current token and advances, but stays on the last token. Calling next at End
    // therefore keeps returning End, and loops that stop on End always terminate.
    const Token &next()
    {
        const Token &t = peek();
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
        return t;
    }
    bool atEnd() const { return peek().type == Token::Type::End; }

    // Text literals are cut to their first 40 characters, so a long literal does not swamp the
    // message.
    static QString describe(const Token &t)
    {
        switch (t.type) {
        case Token::Type::End: return QStringLiteral("the end of the statement");
        case Token::Type::String: return QStringLiteral("text literal \"%1\"").arg(t.text.left(40));
        case Token::Type::Bracketed: return QStringLiteral("'[%1]'").arg(t.text);
        case Token::Type::Date: return QStringLiteral("date literal");
        default: return QStringLiteral("'%1'").arg(t.text);
        }
    }

    // Reports the token under the cursor and its 1-based position (pos + 1). Callers must call
    // this before consuming the offending token.
    void fail(const QString &what)
    {
        if (m_failed)
            return;
        m_failed = true;
        const Token &t = peek();
        m_error = Error{ErrSyntax, QStringLiteral("Syntax error: %1, found %2 at position %3.")
                                       .arg(what, describe(t)).arg(t.pos + 1)};
    }
    // Used for errors that are not about an unexpected token. It takes its own error number, such
    // as ErrQueryTooComplex, and has no "Syntax error" prefix.
    void failHere(const QString &message, int number = ErrSyntax)
    {
        if (m_failed)
            return;
        m_failed = true;
        m_error = Error{number, QStringLiteral("%1 (at position %2).").arg(message).arg(peek().pos + 1)};
    }

    // Also refuses to match after a failure. This is what ends loops such as "do ... while
    // (acceptSymbol(","))" once an error has been recorded.
    bool acceptWord(const char *w)
    {
        if (!m_failed && peek().isWord(w)) {
            next();
            return true;
        }
        return false;
    }
    bool acceptSymbol(const char *s)
    {
        if (!m_failed && peek().isSymbol(s)) {
            next();
            return true;
        }
        return false;
    }
    // The message names the word in capitals, for example "expected BY", and points at the token
    // actually found.
    bool expectWord(const char *w)
    {
        if (acceptWord(w))
            return true;
        fail(QStringLiteral("expected %1").arg(QString::fromLatin1(w).toUpper()));
        return false;
    }
    bool expectSymbol(const char *s)
    {
        if (acceptSymbol(s))
            return true;
        fail(QStringLiteral("expected '%1'").arg(QLatin1String(s)));
        return false;
    }
    bool isReserved(const Token &t) const
    {
        // Only bare Word tokens can be reserved. A bracketed [Select] is always a usable name.
        return t.type == Token::Type::Word && reservedWords().contains(t.text.toLower());
    }
    bool isName(const Token &t) const
    {
        // Accepts a bracketed token or a Word that is not in reservedWords.
        return t.type == Token::Type::Bracketed || (t.type == Token::Type::Word && !isReserved(t));
    }
    // A name of a table, column or alias: a bare word that is no keyword, or [bracketed].
    bool parseName(QString *name, const char *what)
    {
        if (m_failed)
            return false;
        if (isName(peek())) {
            *name = next().text;
            return true;
        }
        fail(QStringLiteral("expected %1").arg(QLatin1String(what)));
        return false;
    }
    // In DDL any word may name a column.
    bool parseDdlName(QString *name, const char *what)
    {
        // Unlike parseName, this accepts reserved words too. So "AS [x]", "AS count" and even "AS
        // from" are all taken.
        if (m_failed)
            return false;
        if (peek().type == Token::Type::Bracketed || peek().type == Token::Type::Word) {
            *name = next().text;
            return true;
        }
        fail(QStringLiteral("expected %1").arg(QLatin1String(what)));
        return false;
    }
    // Both separators split a qualifier from a name, so t.col and t!col give the same node.
    bool isSeparator(const Token &t) const { return t.isSymbol(".") || t.isSymbol("!"); }

    // Goes on every recursive path (queries, joins, Not, unary minus, primaries). Going over
    // MaxDepth marks failure but does not throw, so each guarded method checks m_failed right
    // after creating its guard. The destructor always undoes the increment.
    struct DepthGuard {
        Parser &p;
        explicit DepthGuard(Parser &parser) : p(parser)
        {
            if (++p.m_depth > MaxDepth)
                p.failHere(QStringLiteral("Query is too complex: the statement is nested too deeply"), ErrQueryTooComplex);
        }
        ~DepthGuard() { --p.m_depth; }
    };

    // Leaves the node's depth at its default. checked or binary derives it from the arguments.
    ExprPtr make(Expr::Kind kind, int pos)
    {
        auto e = std::make_shared<Expr>();
        e->kind = kind;
        e->pos = pos;
        return e;
    }
    // Keeps the depth of the expression tree bounded, since the builder
    // walks it recursively.
    ExprPtr checked(ExprPtr e)
    {
        // Depth becomes one more than the deepest argument. Null arguments, left by a failed
        // sub-parse, are skipped.
        for (const ExprPtr &a : e->args)
            if (a)
                e->depth = std::max(e->depth, a->depth + 1);
        if (e->depth > MaxTreeDepth)
            failHere(QStringLiteral("Query is too complex: an expression is nested too deeply"), ErrQueryTooComplex);
        return e;
    }
    // And, Or and & are associative: a chain of one of them is a single
    // node with every operand, so that a long condition is no deep tree.
    static bool isChainOp(Op op) { return op == Op::And || op == Op::Or || op == Op::Concat; }
    // chain: the node this loop made for the previous operator of a chain
    // (And, Or, &), which takes the next operand instead of a new node.
    ExprPtr binary(Op op, ExprPtr a, ExprPtr b, int pos, ExprPtr *chain = nullptr)
    {
        // The previous chain node takes b as a further operand only when it is exactly a (the
        // result of the previous step of this loop) and has the same chaining operator. For "a AND
        // b AND c", the first call builds And(a, b) and records it in chain. The second call sees
        // a == chain and appends c, giving And(a, b, c). A subtraction or addition never merges
        // this way: "a + b + c" gives Add(Add(a, b), c).
        if (chain && *chain && *chain == a && a->op == op && isChainOp(op)) {
            if (b)
                a->depth = std::max(a->depth, b->depth + 1);
            a->args.append(std::move(b));
            if (a->depth > MaxTreeDepth)
                failHere(QStringLiteral("Query is too complex: an expression is nested too deeply"), ErrQueryTooComplex);
            return a;
        }
        ExprPtr e = make(Expr::Kind::Binary, pos);
        e->op = op;
        e->args = {std::move(a), std::move(b)};
        if (chain)
            *chain = e;
        return checked(e);
    }

    // Queries
    SelectPtr parseQuery();
    SelectPtr parseQueryTerm(bool partOfUnion);
    SelectPtr parseSelectCore();
    bool parseSelectItems(Select *s);
    void parseOrderBy(QVector<OrderItem> *order);
    QVector<TableRefPtr> parseFromList();
    TableRefPtr parseJoinedTable();
    TableRefPtr parseTablePrimary();
    void parseOptionalAlias(QString *alias);

    // Expressions
    ExprPtr parseExpr();
    ExprPtr parseWordChain(ExprPtr (Parser::*operand)(), const char *word, Op op);
    ExprPtr parseSymbolChain(ExprPtr (Parser::*operand)(), const char *symbol, Op op,
                             const char *otherSymbol, Op otherOp);
    ExprPtr parseImp();
    ExprPtr parseEqv();
    ExprPtr parseXor();
    ExprPtr parseOr();
    ExprPtr parseAnd();
    ExprPtr parseNot();
    ExprPtr parseComparison();
    ExprPtr parseConcat();
    ExprPtr parseAdd();
    ExprPtr parseMod();
    ExprPtr parseIntDiv();
    ExprPtr parseMul();
    ExprPtr parseNegate();
    ExprPtr parsePower();
    ExprPtr parsePowerOperand();
    ExprPtr parsePrimary();
    ExprPtr parseNameExpr();

    // Statements
    void parseInsert(Statement *st);
    void parseUpdate(Statement *st);
    void parseDelete(Statement *st);
    void parseCreate(Statement *st);
    void parseAlter(Statement *st);
    void parseDrop(Statement *st);
    bool parseFieldDef(FieldDef *field);
    bool parseColumnList(QStringList *columns, QStringList *directions);
};

// Fills st and returns true when the whole token list formed one statement, optionally followed by
// semicolons. On failure, *error gets the first error, and st may already hold partial data.
bool Parser::parse(Statement *st, Error *error)
{
    // PARAMETERS declarations carry nothing the translation needs.
    if (peek().isWord("parameters")) {
        // Skips the whole declaration up to its semicolon. If no semicolon comes, the cursor
        // reaches End and the dispatch below fails with "expected SELECT, ...".
        while (!atEnd() && !peek().isSymbol(";"))
            next();
        acceptSymbol(";");
    }
    const Token &first = peek();
    // A leading "(" starts a parenthesised query, as in "(SELECT a FROM t) UNION SELECT a FROM u".
    if (first.isWord("select") || first.isSymbol("(")) {
        st->kind = Statement::Kind::Select;
        st->select = parseQuery();
    } else if (first.isWord("insert")) {
        parseInsert(st);
    } else if (first.isWord("update")) {
        parseUpdate(st);
    } else if (first.isWord("delete")) {
        parseDelete(st);
    } else if (first.isWord("create")) {
        parseCreate(st);
    } else if (first.isWord("alter")) {
        parseAlter(st);
    } else if (first.isWord("drop")) {
        parseDrop(st);
    } else {
        fail(QStringLiteral("expected SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER or DROP"));
    }
    // Any number of trailing semicolons is accepted. Any other leftover token is an error.
    while (!m_failed && acceptSymbol(";")) {
    }
    if (!m_failed && !atEnd())
        fail(QStringLiteral("unexpected text after the statement"));
    if (m_failed) {
        *error = m_error;
        return false;
    }
    return true;
}

// Reads one query term, any UNION members, then one ORDER BY that applies to the whole result.
// Only this method reads ORDER BY. parseSelectCore never does, so ORDER BY always follows the
// unions.
SelectPtr Parser::parseQuery()
{
    DepthGuard guard(*this);
    if (m_failed)
        return nullptr;
    SelectPtr first = parseQueryTerm(false);
    if (m_failed)
        return nullptr;
    // first can only carry an ORDER BY or unions here if it was a parenthesised query. So "(SELECT
    // a FROM t ORDER BY a) UNION SELECT a FROM u" becomes SELECT * FROM (that query) UNION ...,
    // and the new members attach to the wrapper instead of being merged into the inner query's own
    // union list.
    if (peek().isWord("union") && (!first->orderBy.isEmpty() || !first->unions.isEmpty())) {
        // A parenthesised member with its own ORDER BY: read it as a derived table.
        auto wrap = std::make_shared<Select>();
        ExprPtr star = make(Expr::Kind::Star, peek().pos);
        wrap->items.append(SelectItem{star, QString()});
        auto derived = std::make_shared<TableRef>();
        derived->kind = TableRef::Kind::Derived;
        derived->select = first;
        wrap->from.append(derived);
        first = wrap;
    }
    // Members are read with partOfUnion true, so a parenthesised member with its own ORDER BY,
    // UNION or TOP is wrapped as a derived table by parseQueryTerm.
    while (acceptWord("union")) {
        Select::UnionPart part;
        part.all = acceptWord("all");
        part.select = parseQueryTerm(true);
        if (m_failed)
            return nullptr;
        first->unions.append(part);
    }
    if (peek().isWord("order")) {
        // An ORDER BY is already present when a parenthesised query had one and no UNION followed,
        // as in "(SELECT a FROM t ORDER BY a) ORDER BY b". That is refused.
        if (!first->orderBy.isEmpty()) {
            fail(QStringLiteral("a second ORDER BY"));
            return nullptr;
        }
        parseOrderBy(&first->orderBy);
    }
    return m_failed ? nullptr : first;
}

// A term is either a bare SELECT or a parenthesised full query, which may carry its own unions and
// ORDER BY.
SelectPtr Parser::parseQueryTerm(bool partOfUnion)
{
    if (acceptSymbol("(")) {
        SelectPtr inner = parseQuery();
        expectSymbol(")");
        if (m_failed)
            return nullptr;
        // Inside a UNION, a member that would change the meaning of the union if flattened is kept
        // whole as SELECT * FROM (member).
        if (partOfUnion && (!inner->orderBy.isEmpty() || !inner->unions.isEmpty() || inner->hasTop)) {
            auto wrap = std::make_shared<Select>();
            wrap->items.append(SelectItem{make(Expr::Kind::Star, peek().pos), QString()});
            auto derived = std::make_shared<TableRef>();
            derived->kind = TableRef::Kind::Derived;
            derived->select = inner;
            wrap->from.append(derived);
            return wrap;
        }
        return inner;
    }
    return parseSelectCore();
}

// Reads SELECT, the quantifier, TOP, the items, INTO, FROM, WHERE, GROUP BY and HAVING, in that
// fixed order. A clause given out of order is left as unexpected text for the caller to reject.
SelectPtr Parser::parseSelectCore()
{
    if (!expectWord("select"))
        return nullptr;
    auto s = std::make_shared<Select>();
    // ALL is accepted and changes nothing, since the default quantifier is kept.
    if (acceptWord("distinct"))
        s->quantifier = Select::Quantifier::Distinct;
    else if (acceptWord("distinctrow"))
        s->quantifier = Select::Quantifier::DistinctRow;
    else
        acceptWord("all");
    if (acceptWord("top")) {
        // TOP must be followed by a number token. Its text is stored as written, and PERCENT is
        // optional after it.
        if (peek().type != Token::Type::Number) {
            fail(QStringLiteral("expected a number after TOP"));
            return nullptr;
        }
        s->hasTop = true;
        s->top = next().text;
        s->topPercent = acceptWord("percent");
    }
    if (!parseSelectItems(s.get()))
        return nullptr;
    if (acceptWord("into")) {
        if (!parseName(&s->intoTable, "a table name after INTO"))
            return nullptr;
    }
    if (acceptWord("from")) {
        s->from = parseFromList();
        if (m_failed)
            return nullptr;
    }
    if (acceptWord("where"))
        s->where = parseExpr();
    if (acceptWord("group")) {
        // If BY is missing, m_failed is set. The loop's parseExpr then returns null at once, and
        // the method returns null below.
        expectWord("by");
        do {
            s->groupBy.append(parseExpr());
        } while (!m_failed && acceptSymbol(","));
    }
    if (acceptWord("having"))
        s->having = parseExpr();
    return m_failed ? nullptr : s;
}

bool Parser::parseSelectItems(Select *s)
{
    // Each item is "*", a qualified "t.*" or "t!*", or an expression with an optional "AS alias".
    // An alias without AS is not accepted here.
    do {
        SelectItem item;
        const Token &t = peek();
        if (t.isSymbol("*")) {
            item.expr = make(Expr::Kind::Star, t.pos);
            next();
        } else if (isName(t) && isSeparator(peek(1)) && peek(2).isSymbol("*")) {
            item.expr = make(Expr::Kind::Star, t.pos);
            item.expr->qualifier = t.text;
            next();
            next();
            next();
        } else {
            item.expr = parseExpr();
            if (m_failed)
                return false;
            if (acceptWord("as")) {
                if (!parseDdlName(&item.alias, "a name after AS"))
                    return false;
            }
        }
        s->items.append(item);
    } while (!m_failed && acceptSymbol(","));
    return !m_failed;
}

void Parser::parseOrderBy(QVector<OrderItem> *order)
{
    // Callers only reach here after seeing ORDER, so this expect consumes it. A missing BY fails
    // normally.
    expectWord("order");
    expectWord("by");
    do {
        OrderItem item;
        item.expr = parseExpr();
        // ASC is the default. An explicit ASC is consumed and changes nothing.
        if (acceptWord("desc"))
            item.descending = true;
        else
            acceptWord("asc");
        order->append(item);
    } while (!m_failed && acceptSymbol(","));
}

// A comma-separated list of table references, each of which may be a chain of joins. On any
// failure the list returned is empty.
QVector<TableRefPtr> Parser::parseFromList()
{
    QVector<TableRefPtr> list;
    do {
        TableRefPtr t = parseJoinedTable();
        if (m_failed)
            return {};
        list.append(t);
    } while (acceptSymbol(","));
    return list;
}

// Builds joins left-deep. "a INNER JOIN b ON x LEFT JOIN c ON y" gives Join(Join(a, b), c). The
// right side is always a single primary, so a nested join on the right needs parentheses.
TableRefPtr Parser::parseJoinedTable()
{
    DepthGuard guard(*this);
    TableRefPtr left = parseTablePrimary();
    while (!m_failed) {
        TableRef::JoinType type;
        if (acceptWord("inner")) {
            type = TableRef::JoinType::Inner;
        } else if (acceptWord("left")) {
            acceptWord("outer");
            type = TableRef::JoinType::Left;
        } else if (acceptWord("right")) {
            acceptWord("outer");
            type = TableRef::JoinType::Right;
        } else if (peek().isWord("join")) {
            type = TableRef::JoinType::Inner;
        } else {
            break;
        }
        if (!expectWord("join"))
            return nullptr;
        auto join = std::make_shared<TableRef>();
        join->kind = TableRef::Kind::Join;
        join->joinType = type;
        join->left = left;
        join->right = parseTablePrimary();
        // Every join needs an ON condition. There is no join without one.
        if (!expectWord("on"))
            return nullptr;
        join->on = parseExpr();
        left = join;
    }
    return m_failed ? nullptr : left;
}

TableRefPtr Parser::parseTablePrimary()
{
    DepthGuard guard(*this);
    if (m_failed)
        return nullptr;
    if (acceptSymbol("(")) {
        // After "(", a SELECT means only a derived table can follow, and its failure stands.
        // "((SELECT" is ambiguous.
        const bool selectNow = peek().isWord("select");
        if (selectNow || (peek().isSymbol("(") && peek(1).isWord("select"))) {
            // "((SELECT ...) ...": either a derived table over a parenthesised
            // query, or a join group that begins with a derived table. Try the
            // first reading and fall back to the second.
            const int start = m_pos;
            auto t = std::make_shared<TableRef>();
            t->kind = TableRef::Kind::Derived;
            t->select = parseQuery();
            expectSymbol(")");
            parseOptionalAlias(&t->alias);
            if (!m_failed || selectNow)
                return m_failed ? nullptr : t;
            m_pos = start;
            m_failed = false;
            m_error = Error();
        }
        // A parenthesised join group, as in "(a INNER JOIN b ON x) INNER JOIN c ON y".
        TableRefPtr inner = parseJoinedTable();
        expectSymbol(")");
        return m_failed ? nullptr : inner;
    }
    auto t = std::make_shared<TableRef>();
    t->kind = TableRef::Kind::Table;
    if (!parseName(&t->name, "a table name"))
        return nullptr;
    parseOptionalAlias(&t->alias);
    return m_failed ? nullptr : t;
}

// With AS, the alias must be a non-reserved name. Without AS, the next token is taken as an alias
// only if isName accepts it. That is why JOIN, WHERE, ON and the like are reserved.
void Parser::parseOptionalAlias(QString *alias)
{
    if (acceptWord("as")) {
        parseName(alias, "an alias after AS");
        return;
    }
    if (isName(peek()))
        *alias = next().text;
}

// ---- expressions --------------------------------------------------------

ExprPtr Parser::parseExpr()
{
    // The entry point for every expression. It starts at the loosest level, Imp, and adds one
    // nesting level to the depth count.
    DepthGuard guard(*this);
    if (m_failed)
        return nullptr;
    ExprPtr e = parseImp();
    return m_failed ? nullptr : e;
}

// One level of left-associative operators named by a word (And, Or, ...).
ExprPtr Parser::parseWordChain(ExprPtr (Parser::*operand)(), const char *word, Op op)
{
    ExprPtr e = (this->*operand)();
    ExprPtr chain;
    while (!m_failed && peek().isWord(word)) {
        const int pos = next().pos;
        e = binary(op, e, (this->*operand)(), pos, &chain);
    }
    return e;
}

// Precedence from loosest to tightest is Imp, Eqv, Xor, Or, And, then Not. Each level parses its
// operands with the next tighter one.
ExprPtr Parser::parseImp() { return parseWordChain(&Parser::parseEqv, "imp", Op::Imp); }
ExprPtr Parser::parseEqv() { return parseWordChain(&Parser::parseXor, "eqv", Op::Eqv); }
ExprPtr Parser::parseXor() { return parseWordChain(&Parser::parseOr, "xor", Op::Xor); }
ExprPtr Parser::parseOr() { return parseWordChain(&Parser::parseAnd, "or", Op::Or); }
ExprPtr Parser::parseAnd() { return parseWordChain(&Parser::parseNot, "and", Op::And); }

// NOT binds looser than comparisons, so "NOT a = b" is Not(a = b). Repeated NOTs nest, and each
// one adds a guard level and a tree level.
ExprPtr Parser::parseNot()
{
    DepthGuard guard(*this);
    if (m_failed)
        return nullptr;
    if (peek().isWord("not")) {
        const int pos = next().pos;
        ExprPtr e = make(Expr::Kind::Unary, pos);
        e->op = Op::Not;
        e->args = {parseNot()};
        return checked(e);
    }
    return parseComparison();
}

ExprPtr Parser::parseComparison()
{
    ExprPtr e = parseConcat();
    // Comparisons repeat left to right without merging. "a = b = c" gives Equal(Equal(a, b), c),
    // because binary is called with no chain.
    while (!m_failed) {
        const Token &t = peek();
        static const struct { const char *sym; Op op; } comparisons[] = {
            {"=", Op::Equal}, {"<>", Op::NotEqual}, {"<", Op::Less},
            {"<=", Op::LessEqual}, {">", Op::Greater}, {">=", Op::GreaterEqual},
        };
        bool matched = false;
        for (const auto &c : comparisons) {
            if (t.isSymbol(c.sym)) {
                next();
                e = binary(c.op, e, parseConcat(), t.pos);
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        // "IS [NOT] NULL" wraps the left operand in one IsNull node whose negated flag records the
        // NOT.
        if (t.isWord("is")) {
            next();
            ExprPtr n = make(Expr::Kind::IsNull, t.pos);
            n->negated = acceptWord("not");
            expectWord("null");
            n->args = {e};
            e = checked(n);
            continue;
        }
        bool negated = false;
        // NOT is taken here only when LIKE, BETWEEN or IN follows it. Any other NOT ends the loop
        // below and is left for the caller.
        if (t.isWord("not") && (peek(1).isWord("like") || peek(1).isWord("between") || peek(1).isWord("in"))) {
            next();
            negated = true;
        }
        const Token &op = peek();
        if (op.isWord("like")) {
            next();
            ExprPtr n = make(Expr::Kind::Like, op.pos);
            n->negated = negated;
            n->args = {e, parseConcat()};
            e = checked(n);
        } else if (op.isWord("between")) {
            next();
            ExprPtr n = make(Expr::Kind::Between, op.pos);
            n->negated = negated;
            // Both bounds are parsed at concatenation level, so the AND between them is read as
            // BETWEEN's separator and never as a logical And.
            ExprPtr low = parseConcat();
            expectWord("and");
            n->args = {e, low, parseConcat()};
            e = checked(n);
        } else if (op.isWord("in")) {
            next();
            expectSymbol("(");
            if (m_failed)
                return nullptr;
            // The same two-token lookahead as elsewhere tells "IN (SELECT ...)" and "IN ((SELECT
            // ...) ...)" apart from a list of values. The list form puts the tested value first in
            // args, then the list items.
            if (peek().isWord("select") || (peek().isSymbol("(") && peek(1).isWord("select"))) {
                ExprPtr n = make(Expr::Kind::InSelect, op.pos);
                n->negated = negated;
                n->args = {e};
                n->select = parseQuery();
                e = checked(n);
            } else {
                ExprPtr n = make(Expr::Kind::InList, op.pos);
                n->negated = negated;
                n->args = {e};
                do {
                    n->args.append(parseExpr());
                } while (!m_failed && acceptSymbol(","));
                e = checked(n);
            }
            // Closes both the subquery form and the list form.
            expectSymbol(")");
        } else {
            break;
        }
    }
    return e;
}

ExprPtr Parser::parseConcat() { return parseSymbolChain(&Parser::parseAdd, "&", Op::Concat, nullptr, Op::Concat); }
ExprPtr Parser::parseAdd() { return parseSymbolChain(&Parser::parseMod, "+", Op::Add, "-", Op::Subtract); }
ExprPtr Parser::parseMod() { return parseWordChain(&Parser::parseIntDiv, "mod", Op::Mod); }
ExprPtr Parser::parseIntDiv() { return parseSymbolChain(&Parser::parseMul, "\\", Op::IntDivide, nullptr, Op::IntDivide); }
ExprPtr Parser::parseMul() { return parseSymbolChain(&Parser::parseNegate, "*", Op::Multiply, "/", Op::Divide); }

// One level of left-associative operators written as symbols.
ExprPtr Parser::parseSymbolChain(ExprPtr (Parser::*operand)(), const char *symbol, Op op,
                                 const char *otherSymbol, Op otherOp)
{
    ExprPtr e = (this->*operand)();
    ExprPtr chain;
    while (!m_failed && (peek().isSymbol(symbol) || (otherSymbol && peek().isSymbol(otherSymbol)))) {
        const Token &t = next();
        e = binary(t.text == QLatin1String(symbol) ? op : otherOp, e, (this->*operand)(), t.pos, &chain);
    }
    return e;
}

// Unary minus binds looser than ^, so "-2^2" is Negate(Power(2, 2)). A unary plus is dropped and
// builds no node.
ExprPtr Parser::parseNegate()
{
    DepthGuard guard(*this);
    if (m_failed)
        return nullptr;
    if (peek().isSymbol("-")) {
        const int pos = next().pos;
        ExprPtr e = make(Expr::Kind::Unary, pos);
        e->op = Op::Negate;
        e->args = {parseNegate()};
        return checked(e);
    }
    if (acceptSymbol("+"))
        return parseNegate();
    return parsePower();
}

// ^ is left-associative: "2^3^2" is Power(Power(2, 3), 2). The right operand may carry its own
// minus, as in "2^-1".
ExprPtr Parser::parsePower()
{
    ExprPtr e = parsePrimary();
    while (!m_failed && peek().isSymbol("^")) {
        const int pos = next().pos;
        e = binary(Op::Power, e, parsePowerOperand(), pos);
    }
    return e;
}

ExprPtr Parser::parsePowerOperand()
{
    DepthGuard guard(*this);
    if (m_failed)
        return nullptr;
    if (peek().isSymbol("-")) {
        const int pos = next().pos;
        ExprPtr e = make(Expr::Kind::Unary, pos);
        e->op = Op::Negate;
        e->args = {parsePowerOperand()};
        return checked(e);
    }
    return parsePrimary();
}

// Literal nodes keep their token text unchanged. A parameter token builds a node with no text. A
// parenthesised expression builds no node of its own, only its contents.
ExprPtr Parser::parsePrimary()
{
    DepthGuard guard(*this);
    if (m_failed)
        return nullptr;
    const Token &t = peek();
    switch (t.type) {
    case Token::Type::Number: {
        ExprPtr e = make(Expr::Kind::Number, t.pos);
        e->text = next().text;
        return e;
    }
    case Token::Type::String: {
        ExprPtr e = make(Expr::Kind::String, t.pos);
        e->text = next().text;
        return e;
    }
    case Token::Type::Date: {
        ExprPtr e = make(Expr::Kind::Date, t.pos);
        e->text = next().text;
        return e;
    }
    case Token::Type::Parameter:
        next();
        return make(Expr::Kind::Parameter, t.pos);
    case Token::Type::Symbol:
        if (t.isSymbol("(")) {
            next();
            // "(" followed by SELECT, or by "(" and then SELECT, is a scalar subquery. Anything
            // else is a grouped expression.
            if (peek().isWord("select") || (peek().isSymbol("(") && peek(1).isWord("select"))) {
                ExprPtr e = make(Expr::Kind::Subquery, t.pos);
                e->select = parseQuery();
                expectSymbol(")");
                return m_failed ? nullptr : e;
            }
            ExprPtr e = parseExpr();
            expectSymbol(")");
            return m_failed ? nullptr : e;
        }
        break;
    case Token::Type::Word:
        if (t.isWord("true") || t.isWord("false")) {
            ExprPtr e = make(Expr::Kind::Boolean, t.pos);
            // TRUE is stored as -1 and FALSE as 0.
            e->number = t.isWord("true") ? -1 : 0;
            next();
            return e;
        }
        if (t.isWord("null")) {
            next();
            return make(Expr::Kind::Null, t.pos);
        }
        if (t.isWord("exists")) {
            next();
            ExprPtr e = make(Expr::Kind::Exists, t.pos);
            expectSymbol("(");
            e->select = parseQuery();
            expectSymbol(")");
            return m_failed ? nullptr : e;
        }
        // Any word directly followed by "(" is a function call, even a reserved one, so "Left(x,
        // 2)" works although LEFT is reserved. TRUE, FALSE, NULL and EXISTS are checked before
        // this.
        if (peek(1).isSymbol("(")) {
            ExprPtr e = make(Expr::Kind::Function, t.pos);
            e->text = next().text;
            next();
            // Only "(*)" sets star, as in "Count(*)". An empty "()" gives a call with no
            // arguments.
            if (peek().isSymbol("*") && peek(1).isSymbol(")")) {
                next();
                e->star = true;
            } else if (!peek().isSymbol(")")) {
                do {
                    e->args.append(parseExpr());
                } while (!m_failed && acceptSymbol(","));
            }
            expectSymbol(")");
            return m_failed ? nullptr : checked(e);
        }
        // A reserved word that is not a call falls through to "expected an expression".
        if (!isReserved(t))
            return parseNameExpr();
        break;
    case Token::Type::Bracketed:
        return parseNameExpr();
    case Token::Type::End:
        break;
    }
    fail(QStringLiteral("expected an expression"));
    return nullptr;
}

// Reads one name or a qualified two-part name ("t.col" or "t!col" gives qualifier t). A third
// part, as in "a.b.c", is refused.
ExprPtr Parser::parseNameExpr()
{
    const Token &first = next();
    ExprPtr e = make(Expr::Kind::Column, first.pos);
    e->text = first.text;
    if (isSeparator(peek()) && isName(peek(1))) {
        next();
        e->qualifier = e->text;
        e->text = next().text;
        if (isSeparator(peek()) && isName(peek(1))) {
            fail(QStringLiteral("a name with more than two parts"));
            return nullptr;
        }
    }
    return e;
}

// ---- statements ---------------------------------------------------------

void Parser::parseInsert(Statement *st)
{
    st->kind = Statement::Kind::Insert;
    expectWord("insert");
    expectWord("into");
    parseName(&st->table, "a table name");
    if (acceptSymbol("(")) {
        do {
            QString name;
            if (!parseName(&name, "a column name"))
                return;
            if (isSeparator(peek()) && isName(peek(1))) {
                next();
                name = next().text;
            }
            st->columns.append(name);
        } while (acceptSymbol(","));
        expectSymbol(")");
    }
    // Stops here if the column list failed, so no VALUES or SELECT is looked for.
    if (m_failed)
        return;
    if (acceptWord("values")) {
        expectSymbol("(");
        do {
            st->values.append(parseExpr());
        } while (!m_failed && acceptSymbol(","));
        expectSymbol(")");
        // Counts are compared only when columns are named. "INSERT INTO t (a, b) VALUES (1)" fails
        // with "INSERT names 2 columns but gives 1 values".
        if (!m_failed && !st->columns.isEmpty() && st->columns.size() != st->values.size())
            failHere(QStringLiteral("INSERT names %1 columns but gives %2 values")
                         .arg(st->columns.size()).arg(st->values.size()));
    } else if (peek().isWord("select") || peek().isSymbol("(")) {
        st->select = parseQuery();
    } else {
        fail(QStringLiteral("expected VALUES or SELECT"));
    }
}

// The target is a full FROM list, so "UPDATE a INNER JOIN b ON c SET a.x = b.y" parses. Each
// assigned column may be qualified.
void Parser::parseUpdate(Statement *st)
{
    st->kind = Statement::Kind::Update;
    expectWord("update");
    st->from = parseFromList();
    if (!expectWord("set"))
        return;
    do {
        Assignment a;
        if (!parseName(&a.column, "a column name"))
            return;
        if (isSeparator(peek()) && isName(peek(1))) {
            next();
            a.qualifier = a.column;
            a.column = next().text;
        }
        expectSymbol("=");
        a.value = parseExpr();
        st->assignments.append(a);
    } while (!m_failed && acceptSymbol(","));
    if (acceptWord("where"))
        st->where = parseExpr();
}

// Accepts "DELETE FROM", "DELETE * FROM" and "DELETE t.* FROM". Only the qualified form stores a
// table name. The plain "*" branch just consumes the star.
void Parser::parseDelete(Statement *st)
{
    st->kind = Statement::Kind::Delete;
    expectWord("delete");
    if (acceptSymbol("*")) {
    } else if (isName(peek()) && isSeparator(peek(1)) && peek(2).isSymbol("*")) {
        st->table = next().text;
        next();
        next();
    }
    if (!expectWord("from"))
        return;
    st->from = parseFromList();
    if (acceptWord("where"))
        st->where = parseExpr();
}

// Each column gets a direction in the parallel list, "-" for DESC and "+" otherwise. The two lists
// always grow together, so callers can pair them by index.
bool Parser::parseColumnList(QStringList *columns, QStringList *directions)
{
    if (!expectSymbol("("))
        return false;
    do {
        QString name;
        if (!parseDdlName(&name, "a column name"))
            return false;
        columns->append(name);
        if (acceptWord("desc"))
            directions->append(QStringLiteral("-"));
        else {
            acceptWord("asc");
            directions->append(QStringLiteral("+"));
        }
    } while (acceptSymbol(","));
    return expectSymbol(")");
}

// Jet's type words with the DAO type, size and attributes they give.
bool fieldFromTypeWord(const QString &word, int declaredSize, bool hasSize, FieldDef *f)
{
    struct TypeWord { const char *word; FieldType type; int size; int attributes; };
    static const TypeWord words[] = {
        {"counter", FieldType::Long, 4, AutoIncrField | FixedField},
        {"autoincrement", FieldType::Long, 4, AutoIncrField | FixedField},
        {"text", FieldType::Text, 255, VariableField},
        {"string", FieldType::Text, 255, VariableField},
        {"varchar", FieldType::Text, 255, VariableField},
        {"char", FieldType::Text, 255, VariableField},
        {"character", FieldType::Text, 255, VariableField},
        {"alphanumeric", FieldType::Text, 255, VariableField},
        {"nvarchar", FieldType::Text, 255, VariableField},
        {"memo", FieldType::Memo, 0, VariableField},
        {"longtext", FieldType::Memo, 0, VariableField},
        {"longchar", FieldType::Memo, 0, VariableField},
        {"note", FieldType::Memo, 0, VariableField},
        {"bit", FieldType::Boolean, 1, FixedField},
        {"yesno", FieldType::Boolean, 1, FixedField},
        {"logical", FieldType::Boolean, 1, FixedField},
        {"logical1", FieldType::Boolean, 1, FixedField},
        {"boolean", FieldType::Boolean, 1, FixedField},
        {"byte", FieldType::Byte, 1, FixedField},
        {"tinyint", FieldType::Byte, 1, FixedField},
        {"integer1", FieldType::Byte, 1, FixedField},
        {"smallint", FieldType::Integer, 2, FixedField},
        {"short", FieldType::Integer, 2, FixedField},
        {"integer2", FieldType::Integer, 2, FixedField},
        {"integer", FieldType::Long, 4, FixedField},
        {"int", FieldType::Long, 4, FixedField},
        {"long", FieldType::Long, 4, FixedField},
        {"integer4", FieldType::Long, 4, FixedField},
        {"single", FieldType::Single, 4, FixedField},
        {"real", FieldType::Single, 4, FixedField},
        {"float4", FieldType::Single, 4, FixedField},
        {"ieeesingle", FieldType::Single, 4, FixedField},
        {"double", FieldType::Double, 8, FixedField},
        {"float", FieldType::Double, 8, FixedField},
        {"float8", FieldType::Double, 8, FixedField},
        {"ieeedouble", FieldType::Double, 8, FixedField},
        {"number", FieldType::Double, 8, FixedField},
        {"numeric", FieldType::Double, 8, FixedField},
        {"datetime", FieldType::Date, 8, FixedField},
        {"date", FieldType::Date, 8, FixedField},
        {"time", FieldType::Date, 8, FixedField},
        {"timestamp", FieldType::Date, 8, FixedField},
        {"currency", FieldType::Currency, 8, FixedField},
        {"money", FieldType::Currency, 8, FixedField},
    };
    // Case-insensitive linear search, and the first match wins. An unknown word returns false and
    // leaves f untouched.
    for (const TypeWord &w : words) {
        if (word.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0) {
            f->type = w.type;
            f->size = w.size;
            f->attributes = w.attributes;
            // Only text columns take the declared size. "TEXT(50)" gives Text of size 50, while
            // "LONG(10)" still gives size 4.
            if (w.type == FieldType::Text && hasSize)
                f->size = declaredSize;
            return true;
        }
    }
    return false;
}

// Reads a name, a type word, and an optional "(n[, m ...])". The first number must be 0 to 255 for
// every type. Later numbers, such as a counter's increment or a numeric scale, are read and
// dropped, so "NUMERIC(10, 2)" gives a Double of size 8.
bool Parser::parseFieldDef(FieldDef *field)
{
    if (!parseDdlName(&field->name, "a column name"))
        return false;
    if (peek().type != Token::Type::Word) {
        fail(QStringLiteral("expected a type for column '%1'").arg(field->name));
        return false;
    }
    // Kept by value so that an unknown type can be reported at the type word's position after the
    // cursor has moved past any size.
    const Token typeToken = next();
    int size = 0;
    bool hasSize = false;
    if (acceptSymbol("(")) {
        if (peek().type != Token::Type::Number) {
            fail(QStringLiteral("expected a size"));
            return false;
        }
        bool ok = false;
        size = next().text.toInt(&ok);
        if (!ok || size < 0 || size > 255) {
            failHere(QStringLiteral("Invalid size of column '%1'").arg(field->name));
            return false;
        }
        hasSize = true;
        while (acceptSymbol(",")) {   // COUNTER(seed, increment), NUMERIC(p, s)
            if (peek().type != Token::Type::Number) {
                fail(QStringLiteral("expected a number"));
                return false;
            }
            next();
        }
        if (!expectSymbol(")"))
            return false;
    }
    if (!fieldFromTypeWord(typeToken.text, size, hasSize, field)) {
        // Set directly rather than through fail, which would point at the token under the cursor.
        // This message must point at the type word instead.
        m_failed = true;
        m_error = Error{ErrSyntax, QStringLiteral("Syntax error: unknown field type '%1' at position %2.")
                                       .arg(typeToken.text).arg(typeToken.pos + 1)};
        return false;
    }
    return true;
}

void Parser::parseCreate(Statement *st)
{
    // UNIQUE is read before the object word, so "CREATE UNIQUE INDEX" and "CREATE INDEX" share one
    // path. UNIQUE before anything else is refused.
    expectWord("create");
    const bool unique = acceptWord("unique");
    if (acceptWord("index")) {
        st->kind = Statement::Kind::CreateIndex;
        st->index.unique = unique;
        parseDdlName(&st->index.name, "an index name");
        expectWord("on");
        parseName(&st->table, "a table name");
        QStringList columns, directions;
        if (!parseColumnList(&columns, &directions))
            return;
        // Fields are joined as direction plus name with ";" between them. "(a, b DESC)" becomes
        // "+a;-b".
        QStringList parts;
        for (int i = 0; i < columns.size(); ++i)
            parts.append(directions.at(i) + columns.at(i));
        st->index.fields = parts.join(u';');
        if (acceptWord("with")) {
            // Options follow WITH one after another with no separator, until End or ";". PRIMARY
            // also makes the index unique. DISALLOW NULL and IGNORE NULL are accepted but not
            // recorded.
            do {
                if (acceptWord("primary")) {
                    st->index.primary = true;
                    st->index.unique = true;
                } else if (acceptWord("disallow") || acceptWord("ignore")) {
                    expectWord("null");
                } else {
                    fail(QStringLiteral("expected PRIMARY, DISALLOW NULL or IGNORE NULL"));
                    return;
                }
            } while (!m_failed && !atEnd() && !peek().isSymbol(";"));
        }
        return;
    }
    if (unique) {
        fail(QStringLiteral("expected INDEX"));
        return;
    }
    // CREATE TABLE name (elements). Each element is a table constraint or a column definition, and
    // they are separated by commas.
    expectWord("table");
    st->kind = Statement::Kind::CreateTable;
    parseName(&st->table, "a table name");
    st->tableDef.name = st->table;
    expectSymbol("(");
    do {
        if (m_failed)
            return;
        // "CONSTRAINT name PRIMARY KEY (cols)" or "CONSTRAINT name UNIQUE (cols)". Its fields
        // string is built the same way as for CREATE INDEX.
        if (acceptWord("constraint")) {
            IndexDef index;
            parseDdlName(&index.name, "a constraint name");
            if (acceptWord("primary")) {
                expectWord("key");
                index.primary = index.unique = true;
            } else if (!expectWord("unique")) {
                return;
            } else {
                index.unique = true;
            }
            QStringList columns, directions;
            if (!parseColumnList(&columns, &directions))
                return;
            QStringList parts;
            for (int i = 0; i < columns.size(); ++i)
                parts.append(directions.at(i) + columns.at(i));
            index.fields = parts.join(u';');
            st->tableDef.indexes.append(index);
            // In a do-while, continue jumps to the condition, so another element is read only
            // after a comma.
            continue;
        }
        FieldDef field;
        if (!parseFieldDef(&field))
            return;
        // A field is checked against the fields before it, before it is appended, so a second
        // definition of the same name is refused.
        if (st->tableDef.fieldIndex(field.name) >= 0) {
            failHere(QStringLiteral("Field '%1' is defined twice").arg(field.name));
            return;
        }
        // Column options: NOT NULL, and an inline PRIMARY KEY or UNIQUE constraint.
        while (!m_failed) {
            // NOT NULL is accepted and not recorded.
            if (acceptWord("not")) {
                expectWord("null");
            } else if (peek().isWord("constraint") || peek().isWord("primary") || peek().isWord("unique")) {
                IndexDef index;
                if (acceptWord("constraint"))
                    parseDdlName(&index.name, "a constraint name");
                if (acceptWord("primary")) {
                    expectWord("key");
                    index.primary = index.unique = true;
                } else {
                    expectWord("unique");
                    index.unique = true;
                }
                // An unnamed inline constraint is named "PrimaryKey" for a primary key, or after
                // its column for a unique one. Its fields string is just "+column".
                if (index.name.isEmpty())
                    index.name = index.primary ? QStringLiteral("PrimaryKey") : field.name;
                index.fields = QStringLiteral("+") + field.name;
                st->tableDef.indexes.append(index);
            } else {
                break;
            }
        }
        st->tableDef.fields.append(field);
    } while (!m_failed && acceptSymbol(","));
    expectSymbol(")");
}

// The kind is set before the rest is read, so on failure st may show a kind with incomplete data.
// COLUMN is optional in each of the three forms.
void Parser::parseAlter(Statement *st)
{
    expectWord("alter");
    expectWord("table");
    parseName(&st->table, "a table name");
    if (m_failed)
        return;
    if (acceptWord("add")) {
        st->kind = Statement::Kind::AlterAddColumn;
        if (peek().isWord("constraint")) {
            // Constraints can only be added through CREATE INDEX, and this message says so.
            fail(QStringLiteral("ADD CONSTRAINT is not supported; use CREATE INDEX"));
            return;
        }
        acceptWord("column");
        parseFieldDef(&st->field);
    } else if (acceptWord("drop")) {
        st->kind = Statement::Kind::AlterDropColumn;
        acceptWord("column");
        parseDdlName(&st->columnName, "a column name");
    } else if (acceptWord("alter")) {
        st->kind = Statement::Kind::AlterColumn;
        acceptWord("column");
        parseFieldDef(&st->field);
    } else {
        fail(QStringLiteral("expected ADD, DROP or ALTER"));
    }
}

// DROP TABLE name, or DROP INDEX name ON table. The index name may be any word.
void Parser::parseDrop(Statement *st)
{
    expectWord("drop");
    if (acceptWord("table")) {
        st->kind = Statement::Kind::DropTable;
        parseName(&st->table, "a table name");
    } else if (acceptWord("index")) {
        st->kind = Statement::Kind::DropIndex;
        parseDdlName(&st->index.name, "an index name");
        expectWord("on");
        parseName(&st->table, "a table name");
    } else {
        fail(QStringLiteral("expected TABLE or INDEX"));
    }
}

} // namespace

// The public entry point. The End check is what peek and next rely on to stay in range. A list
// holding only End passes this check and then fails in parse with "expected SELECT, ...". On
// false, *statement may be partly filled.
bool parseStatement(const QVector<Token> &tokens, Statement *statement, Error *error)
{
    if (tokens.isEmpty() || tokens.constLast().type != Token::Type::End) {
        *error = Error{ErrSyntax, QStringLiteral("Syntax error: empty statement.")};
        return false;
    }
    Parser parser(tokens);
    return parser.parse(statement, error);
}

} // namespace jet::sql
