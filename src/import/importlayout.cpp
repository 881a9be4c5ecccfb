/*
 * Builds the per-kind import layouts from one constant column table and reads what the database
 * knows of each column's target field. ImportLayoutOf scans the whole table and appends each row
 * of the requested kind to all seven lists at once, so index i names the same column in every list
 * and a kind's column order is its order in the table. ReadImportFieldInfo takes such a layout
 * and, column by column, looks the field up in a table definition: the column's lookup table when
 * it has one, the kind's table otherwise. Neither function keeps state between calls.
 */
#include "import/importlayout.h"

namespace import {

namespace {

// One import column, tagged with the kind whose layout it joins; its other members map one to one
// onto the seven lists of ImportLayout.
struct Column {
    int kind;
    // UTF-16 literals, so captions in any alphabet convert directly; the field and lookup names
    // are ASCII and read as Latin-1.
    const char16_t *caption;
    const char *field;
    int level;
    // Empty for a plain column, as is lookupField; a non-empty table also makes
    // ReadImportFieldInfo read the field's type from that table.
    const char *lookupTable;
    const char *lookupField;
    int alignment;
    // Not a width: the list divides its width by it, so a 600-wide list gives 400 for 1.5 and 50
    // for 12.
    double divisor;
};

// In each kind the order of its columns; a programme and an age group stand
// before the columns whose lookups need them.
const Column kColumns[] = {
    {2, u"Наименование", "tgname", 2, "", "", 0, 6},
    {2, u"Вид группы", "status", 1, "", "", 0, 6},
    {2, u"Год жизни", "yj", 2, "", "", 0, 6},

    {3, u"Номер", "num", 2, "", "", 0, 6},
    {3, u"Наименование", "gname", 2, "", "", 0, 6},
    {3, u"Существует с", "jtgdate", 1, "j_tgroup", "jtgdate", 0, 6},
    {3, u"Возрастная группа", "idtg", 1, "type_group", "tgname", 0, 6},

    {4, u"Выпущен", "status", 0, "", "", 0, 4},
    {4, u"Фамилия", "fam", 1, "", "", 0, 4},
    {4, u"Имя", "name_sh", 1, "", "", 0, 4},
    {4, u"Отчество", "otch", 0, "", "", 0, 4},
    {4, u"Дата рождения", "date_ofbirth", 0, "", "", 2, 4},
    {4, u"Пол", "pol", 0, "", "", 2, 6},
    {4, u"Дата зачисления", "date_arrival", 1, "", "", 2, 4},
    {4, u"Группа", "IDG", 1, "groupp", "gname", 0, 4},
    {4, u"Дата выпуска", "date_direction", 0, "", "", 0, 4},
    {4, u"Направлен в:", "direction", 0, "", "", 0, 4},
    {4, u"Дата выдачи документов на руки", "date_issue", 0, "", "", 0, 4},
    {4, u"Родители", "parents", 0, "", "", 0, 4},
    {4, u"Свидетельство о рождении", "svid_ofbirth", 0, "", "", 0, 4},
    {4, u"Медицинский полис", "police", 3, "", "", 0, 4},
    {4, u"СНИЛС", "snils", 3, "", "", 0, 4},
    {4, u"Телефоны", "pfone", 0, "", "", 0, 4},
    {4, u"Адрес", "adress", 0, "", "", 0, 4},
    {4, u"Обслуживающая поликлиника", "IDC", 0, "clinic", "chname", 0, 4},
    {4, u"Примечание", "comment", 0, "", "", 0, 4},
    {4, u"1", "idi1", 0, "ill", "siname", 0, 4},
    {4, u"2", "idi2", 0, "ill", "siname", 0, 4},
    {4, u"3", "idi3", 0, "ill", "siname", 0, 4},

    {5, u"Наименование", "wname", 2, "", "", 0, 1.5},

    {6, u"Должность", "idw", 1, "work", "wname", 0, 6},
    {6, u"Уволен", "status", 0, "", "", 0, 8},
    {6, u"ФИО", "pname", 2, "", "", 0, 6},
    {6, u"Дата приема на работу", "pdate", 0, "", "", 0, 6},
    {6, u"Дата рождения", "born", 0, "", "", 0, 6},
    {6, u"Адрес", "address", 0, "", "", 0, 6},
    {6, u"Телефон", "pfone", 0, "", "", 0, 6},
    {6, u"Работает на группе", "idg", 0, "groupp", "gname", 0, 6},
    {6, u"Дата увольнения", "pdate2", 0, "", "", 0, 6},

    {7, u"Наименование", "tiname", 2, "", "", 0, 1.5},
    {7, u"Примечание", "comment", 0, "", "", 0, 1.5},

    {8, u"Вид заболевания", "IDTI", 1, "type_ill", "tiname", 0, 8},
    {8, u"Наименование", "iname", 2, "", "", 0, 8},
    {8, u"Краткое наименование", "siname", 2, "", "", 0, 10},
    {8, u"Ср. продолж-ть, сут.", "AVGIL", 0, "", "", 1, 8},
    {8, u"Частое/длительное заболевание", "status", 0, "", "", 0, 8},
    {8, u"Примечание", "comment", 0, "", "", 0, 6},

    {11, u"Наименование", "rname", 2, "", "", 0, 1.5},
    {11, u"Примечание", "comment", 0, "", "", 0, 1.5},

    {12, u"Наименование", "rwname", 2, "", "", 0, 1.5},
    {12, u"Примечание", "comment", 0, "", "", 0, 1.5},

    {15, u"Наименование", "cpwname", 2, "", "", 0, 1.5},

    {16, u"Наименование", "cname", 2, "", "", 0, 4},
    {16, u"Краткое наименование", "chname", 2, "", "", 0, 8},
    {16, u"Телефон", "pfone", 0, "", "", 0, 8},
    {16, u"Адрес", "address", 0, "", "", 0, 4},

    {18, u"Наименование", "pname", 2, "", "", 0, 1.5},
    {18, u"Примечание", "comment", 0, "", "", 0, 1.5},

    {21, u"Вид средства", "status", 1, "", "", 0, 1.5},
    {21, u"Наименование", "mname", 2, "", "", 0, 1.5},
    {21, u"Срок хранения", "t_storage", 1, "", "", 0, 3},
    {21, u"Серия и завод-изготовитель", "seriazav", 1, "", "", 0, 3},

    {22, u"Категория мероприятия", "IDCPW", 1, "category_prof_work", "cpwname", 0, 1.5},
    {22, u"Наименование", "pwname", 2, "", "", 0, 1.5},

    {27, u"Средство", "IDM", 1, "meds", "mname", 0, 6},
    {27, u"Количество", "quantity1", 1, "", "", 1, 9},
    {27, u"Цена", "cost", 1, "", "", 2, 9},
    {27, u"Реализовать до", "date_realization", 1, "", "", 1, 12},

    {28, u"Наименование", "sname", 2, "", "", 0, 8},
    {28, u"Контактное лицо", "contact", 0, "", "", 0, 8},
    {28, u"Телефон", "phone", 0, "", "", 0, 8},
    {28, u"Адрес", "address", 0, "", "", 0, 8},
    {28, u"Директор", "director", 0, "", "", 0, 8},
    {28, u"Примечание", "notes", 0, "", "", 0, 8},

    {29, u"Полное наименование", "zname", 2, "", "", 0, 8},
    {29, u"Краткое наименование", "zshname", 2, "", "", 0, 8},
    {29, u"Примечание", "comment", 0, "", "", 0, 8},

    {36, u"Программа развития", "IDPROG", 1, "prog", "progname", 0, 4},
    {36, u"Наименование", "gpname", 2, "", "", 0, 2},

    {37, u"Возрастная группа", "idtg", 1, "type_group", "tgname", 0, 6},
    {37, u"Программа развития", "idprog", 1, "prog", "progname", 0, 3},
    {37, u"Направление развития", "IDGP", 1, "groupp_param", "gpname", 0, 3},
    {37, u"Описание", "parname", 2, "", "", 0, 3},
    {37, u"Краткое описание", "KratOp", 2, "", "", 0, 3},

    {38, u"Программа развития", "IDPROG", 1, "prog", "progname", 0, 8},
    {38, u"Возрастная группа", "IDTG", 1, "type_group", "tgname", 0, 8},
    {38, u"Группа показателей", "IDPAR", 1, "param", "parname", 0, 8},
    {38, u"Описание", "oname", 2, "", "", 0, 8},
    {38, u"Результат освоения", "purpose", 0, "", "", 0, 8},

    {41, u"Условное обозначение", "shname", 2, "", "", 0, 8},
    {41, u"Описание", "bname", 2, "", "", 0, 8},

    {42, u"Наименование", "progname", 2, "", "", 0, 8},

    {46, u"Наименование", "name", 2, "", "", 0, 1.5},
    {46, u"Примечание", "comment", 0, "", "", 0, 1.5},

    {48, u"Наименование", "name", 2, "", "", 0, 1.5},
    {48, u"Примечание", "comment", 0, "", "", 0, 1.5},

    {65, u"Возрастная группа", "idtg", 1, "type_group", "tgname", 0, 5},
    {65, u"Показатель развития", "ido", 1, "ozenka", "oname", 0, 3},
    {65, u"Полное наименование", "NAIM", 2, "", "", 0, 3},
};

} // namespace

ImportLayout ImportLayoutOf(int kind)
{
    // A kind with no rows in the table returns seven empty lists, which isEmpty reports.
    ImportLayout layout;
    for (const Column &c : kColumns) {
        // The whole table is scanned on each call; rows of a kind need not be adjacent, only in
        // their order.
        if (c.kind != kind)
            continue;
        layout.ImportCaptions.append(QString::fromUtf16(c.caption));
        layout.ImportFields.append(QString::fromLatin1(c.field));
        layout.ImportLevels.append(c.level);
        // An empty literal becomes an empty string, the mark of a plain column in the lookup
        // lists.
        layout.ImportLookupTables.append(QString::fromLatin1(c.lookupTable));
        layout.ImportLookupFields.append(QString::fromLatin1(c.lookupField));
        layout.ImportAlignments.append(c.alignment);
        layout.ImportWidthDivisors.append(c.divisor);
    }
    return layout;
}

ImportFieldInfo ReadImportFieldInfo(const ImportLayout &layout, const QString &kindTable, jet::Database &db)
{
    ImportFieldInfo info;
    // Only as many columns as the info vectors hold get entries; later ones stay at type 0 and
    // size 0. Kind 4's 22 columns all fit.
    const int n = qMin(layout.size(), int(info.ImportFieldTypes.size()));
    for (int i = 0; i < n; ++i) {
        // For example, kind 4's IDG column has lookup table groupp, so IDG is looked for in
        // groupp's definition, while its date_arrival column is looked for in kindTable.
        const QString table = layout.ImportLookupTables.at(i).isEmpty() ? kindTable : layout.ImportLookupTables.at(i);
        const std::optional<jet::TableDef> def = db.tableDef(table);
        if (!def)
            continue;   // a table the database lacks: nothing known of the field
        // A negative index means the table lacks the field; the entry stays 0, which matches
        // neither kTypeYesNo nor kTypeText.
        const int f = def->fieldIndex(layout.ImportFields.at(i));
        if (f < 0)
            continue;
        // The type code narrows to quint8; later checks compare it with kTypeYesNo and kTypeText.
        info.ImportFieldTypes[i] = quint8(def->fields.at(f).type);
        // Sizes are clamped into 0..255 to fit quint8: a size of 300 is stored as 255, a negative
        // one as 0.
        info.ImportFieldSizes[i] = quint8(qBound(0, def->fields.at(f).size, 255));
    }
    return info;
}

} // namespace import
