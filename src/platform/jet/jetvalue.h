// A Variant-like value as DAO hands it out: null, Yes/No, whole number,
// floating-point number, text or date. A date is held as Jet holds it: days
// since 1899-12-30 with the time of day as the fraction.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace jet {

// Whether a serial lies within Jet's years 100 to 9999 (1 January 100 is
// -657434, 31 December 9999 is 2958465).
inline bool isJetSerial(double serial) { return serial > -657435.0 && serial < 2958466.0; }

class Value {
public:
    enum class Kind { Null, Bool, Int, Double, Text, Date };

    Value() = default;                       // Null
    Value(bool b) : m_kind(Kind::Bool), m_int(b ? -1 : 0) {}
    Value(int i) : m_kind(Kind::Int), m_int(i) {}
    Value(qint64 i) : m_kind(Kind::Int), m_int(i) {}
    Value(double d) : m_kind(Kind::Double), m_double(d) {}
    Value(const QString &s) : m_kind(Kind::Text), m_text(s) {}
    Value(QString &&s) : m_kind(Kind::Text), m_text(std::move(s)) {}
    Value(const char *utf8);
    Value(const QDate &d);                   // a date without a time
    Value(const QDateTime &dt);
    static Value null() { return Value(); }
    static Value time(const QTime &t);       // time-only value (on 1899-12-30, as in Jet)
    // The date of a Jet serial number; Null outside Jet's years 100 to 9999.
    static Value fromSerial(double serial)
    {
        Value v;
        if (isJetSerial(serial)) {
            v.m_kind = Kind::Date;
            v.m_double = serial;
        }
        return v;
    }

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isDate() const { return m_kind == Kind::Date; }
    bool isNumber() const { return m_kind == Kind::Int || m_kind == Kind::Double || m_kind == Kind::Bool; }

    // Conversions as VB/Jet would make them; neutral results (0, "", invalid
    // date) when the value cannot be converted.
    bool toBool() const;               // non-zero numbers and "True"/"-1" are true
    // rounds half to even, as CLng does
    qint64 toInt() const { return m_kind == Kind::Int || m_kind == Kind::Bool ? m_int : convertToInt(); }
    // accepts "7,5" and "7.5"
    double toDouble() const
    {
        if (m_kind == Kind::Double || m_kind == Kind::Date)
            return m_double;
        return m_kind == Kind::Int || m_kind == Kind::Bool ? double(m_int) : convertToDouble();
    }
    QString toString() const &;        // Jet's text form with Russian regional settings:
                                       // "15.03.2024", "15.03.2024 9:30:00", "7,5", "-1" for True
    QString toString() &&;             // the same; a text is handed over, not shared
    void writeText(QString &into) const; // the same, written into `into`, reusing its memory
    QDateTime toDateTime() const;      // text in "dd.MM.yyyy" or ISO form is read too
    QDate toDate() const;

    QVariant toVariant() const;
    static Value fromVariant(const QVariant &v);

    bool operator==(const Value &o) const;   // same kind and same value
    bool operator!=(const Value &o) const { return !(*this == o); }

private:
    // The conversions of the other kinds, out of the line of every read.
    qint64 convertToInt() const;
    double convertToDouble() const;

    Kind m_kind = Kind::Null;
    union {
        qint64 m_int = 0;
        double m_double;       // a number, or a date's serial
    };
    QString m_text;
};

} // namespace jet

Q_DECLARE_TYPEINFO(jet::Value, Q_RELOCATABLE_TYPE);
