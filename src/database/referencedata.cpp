/*
 * Turns the compiled-in table of reference fill steps into FillStep values: makeFillStep converts
 * one raw entry, and ReferenceSteps converts the whole table in array order on each call, so every
 * call returns fresh values.
 */
#include "database/referencedata.h"

namespace database {

FillStep makeFillStep(const RawFillStep &raw)
{
    FillStep step;
    step.number = raw.number;
    step.table = QString::fromUtf8(raw.table);
    const QString fieldList = QString::fromUtf8(raw.fields);
    // Checked because splitting empty text would give a list holding one empty name, while a step
    // such as 4 ("balls") must end with no fields at all.
    if (!fieldList.isEmpty())
        step.fields = fieldList.split(QLatin1Char(','));
    // Kinds are plain one-digit codes, while table names and seeds go through UTF-8 because the
    // seeds hold Cyrillic text.
    step.kinds = QString::fromLatin1(raw.kinds);
    step.seed = QString::fromUtf8(raw.seed);
    return step;
}

namespace {

// Seeds list the values row after row, one value per field, separated by apostrophes. Step 14 has
// one field, so its seed gives three rows. In step 1 a doubled apostrophe is an empty comment
// value between two names.
const RawFillStep kReferenceSteps[] = {
    {1, "type_ill", "tiname,comment", "00",
        "Бактериальная дизентерия''Энтериты, колиты, гастроэнтериты''Скарлатина''"
        "Ангина (острый тонзиллит)''Грипп и острые инфекции верхних дыхательных путей''Пневмонии''"
        "Несчастные случаи, отравления, травмы''Прочие заболевания'"},
    {2, "priviv", "pname,comment,IDM,type_priv", "0101",
        "Манту''0'0'Гепатит В''0'1'Туберкулез''0'1'Грипп''0'2'Дифтерия, коклюш, столбняк''0'1'"
        "Полиомиелит''0'1'Гемофильная инфекция''0'1'Корь''0'1'Краснуха''0'1'Эпидемический паротит''0'1'"
        "Шика''0'0'Гепатит А''0'2'Менингококковая инфекция''0'2'Ветряная оспа''0'2"},
    {3, "meds", "mname,time_storage,time_period,SERIAZAV,STATUS", "01111",
        "Туберкулин'3'5'1'2'Вата'1'5'0'0'Йод'1'5'0'0'Чистящее средство'3'5'0'1'"
        "Раствор для санации полости рта'1'5'0'0'БЦЖ'2'5'1'2'БЦЖ-М'1'5'1'2'Энджерикс-В'3'5'1'2'"
        "АКДС'2'5'1'2'АДС-м'3'5'1'2'Инфанрикс'3'5'1'2'Имовакс Полио'3'5'1'2'Пентаксим'3'5'1'2'"
        "Хиберикс'3'5'1'2'Коревая вакцина'2'5'1'2'Паротитная вакцина'15'4'1'2'Приорикс'2'5'1'2'"
        "Рудивакс'2'5'1'2'ОПВ'1'5'1'2'Аваксим'1'5'1'2'АДС'3'5'1'2'Церварикс'3'5'1'2'Хаврикс'1'5'1'2'"
        "Вакта'3'5'1'2'Акт-Хиб'3'5'1'2'Менинго А+С'3'5'1'2'Ваксигрип'12'4'1'2'Бегривак'1'5'1'2'"
        "Варилрикс'2'5'1'2"},
    {4, "balls", "", "", ""},
    {5, "prog", "", "", ""},
    {6, "groupp_param", "", "", ""},
    {7, "param", "", "", ""},
    {8, "ozenka", "", "", ""},
    {9, "ozenka", "", "", ""},
    {10, "ozenka", "", "", ""},
    {11, "ozenka", "", "", ""},
    {12, "ozenka", "", "", ""},
    {13, "PERIOD_OZENKI", "idg,mes", "01",
        "1'9'1'5'2'9'2'5'3'9'3'5'4'9'4'5'5'9'5'5'6'9'6'5'7'9'7'5'8'9'8'5'9'9'9'5'10'9'10'5'11'9'11'5"},
    {14, "work", "wname", "0", "Воспитатель'Младший воспитатель'Логопед"},
    {15, "work", "", "", ""},
    {65, "REZ_OSV", "", "", ""},
};

} // namespace

QList<FillStep> ReferenceSteps()
{
    QList<FillStep> steps;
    for (const RawFillStep &raw : kReferenceSteps)
        steps.append(makeFillStep(raw));
    return steps;
}

} // namespace database
