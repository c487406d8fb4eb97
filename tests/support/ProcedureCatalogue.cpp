/*
 * Fills the fixture's storm, autocity and substorm tables with the rows the header lists, then
 * builds the catalogue under the default password. The options table stays the constructor's
 * default. The autocity table maps a province and city to a calc_type and an autocityid, and
 * substorm rows point at that id.
 */
#include "support/ProcedureCatalogue.h"

QString BuildProcedureCatalogue(CatalogueFixture &fixture)
{
    using F = CatalogueFixture;
    // Every city except 北京 uses ProcedureProvince, so tests look them up under the same name.
    const QString &Province = ProcedureProvince;
    // The stormRow arguments run id, province, city, type, a1, c, a1c, b, n, title, condition,
    // prior, hide, area, source. Only row 1 fills area and source, and row 30 fills its own area
    // and source. 北京 has storm rows but no autocity row, and 空查表市 has an autocity row (id 8) but
    // no storm row. Row 50's condition holds two bounds joined by '|'. The substorm rows give
    // repeatyear and stormtime pairs: three for id 7 (查表市) and one for id 8.
    return fixture
        .storm({F::stormHeader(),
                    F::stormRow(1, QStringLiteral("北京"), QStringLiteral("北京"), 4369, "2011", "0.811", {}, "8",
                                "0.711", {}, {}, 1, {}, QStringLiteral("北京市"), QStringLiteral("北京市水务局")),
                    F::stormRow(2, QStringLiteral("北京"), QStringLiteral("北京"), 4369, "1000+P", "0.8", {}, "8",
                                "0.7", {}, {}, 2),
                    F::stormRow(10, Province, QStringLiteral("插值市"), 4369, "1000", "0.5", {}, "10", "0.7", "P=2",
                                "P=2", 1),
                    F::stormRow(11, Province, QStringLiteral("插值市"), 4369, "1200", "0.6", {}, "11", "0.72", "P=3",
                                "P=3", 2),
                    F::stormRow(12, Province, QStringLiteral("插值市"), 4369, "1500", "0.7", {}, "12", "0.75", "P=5",
                                "P=5", 3),
                    F::stormRow(20, Province, QStringLiteral("条件市"), 4369, "1000", "0.5", {}, "10", "0.7",
                                QStringLiteral("P不大于10年"), "P≤10", 1),
                    F::stormRow(21, Province, QStringLiteral("条件市"), 4369, "2000", "0.5", {}, "10", "0.7",
                                QStringLiteral("P大于10年"), "P>10", 2),
                    F::stormRow(25, Province, QStringLiteral("条件四市"), 4369, "1000", "0.5", {}, "10", "0.7", "P=2",
                                "P=2", 1),
                    F::stormRow(30, Province, QStringLiteral("查表市"), 4369, "3000", "0.5", {}, "10", "0.7",
                                QStringLiteral("P不大于10年"), "P≤10", 1, {}, QStringLiteral("查表地区"),
                                QStringLiteral("查表来源")),
                    F::stormRow(40, Province, QStringLiteral("类型五市"), 4369, "1000", "0.5", {}, "10", "0.7"),
                    F::stormRow(50, Province, QStringLiteral("区间市"), 4369, "2000+100*P", "0", {}, "10", "0.7",
                                QStringLiteral("P大于10年"), "P>10|P≤100", 1)})
        .autocity({QStringLiteral("province\tcity\tcalc_type\tautocityid"),
                       Province + QStringLiteral("\t插值市\t1\t1"), Province + QStringLiteral("\t条件市\t2\t2"),
                       Province + QStringLiteral("\t查表市\t3\t7"), Province + QStringLiteral("\t空查表市\t3\t8"),
                       Province + QStringLiteral("\t条件四市\t4\t4"), Province + QStringLiteral("\t类型五市\t5\t5"),
                       Province + QStringLiteral("\t区间市\t2\t6")})
        .substorm({QStringLiteral("autocityid\trepeatyear\tstormtime\ttype\tstorm"), QStringLiteral("7\t5\t15\t32\t2.5"),
                       QStringLiteral("7\t2\t10\t48\t100"), QStringLiteral("7\t3\t10\t16\t300.5"),
                       QStringLiteral("8\t2\t10\t16\t200")})
        .build();
}

