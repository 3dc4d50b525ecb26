/*
 * Splits a Chinese address into province, city and district by reading one level at a time from
 * the front. The country name and spaces go first, then a province name with its suffix, then a
 * city; each is cut off before the next is read. The district is read last and dropped when it
 * names a development zone. A level that is not at the front of what remains stays empty.
 */
#include "lumarc/draft/address_places.h"

#include <QRegularExpression>
#include <QStringList>

namespace workbench {
namespace {

// The provinces, autonomous regions, municipalities and special regions by their short names.
const QStringList& provinceNames() {
    // Built once; the loop takes the first of these names that the address starts with.
    static const QStringList names{
        QStringLiteral("北京"),   QStringLiteral("天津"), QStringLiteral("上海"),
        QStringLiteral("重庆"),   QStringLiteral("河北"), QStringLiteral("山西"),
        QStringLiteral("辽宁"),   QStringLiteral("吉林"), QStringLiteral("黑龙江"),
        QStringLiteral("江苏"),   QStringLiteral("浙江"), QStringLiteral("安徽"),
        QStringLiteral("福建"),   QStringLiteral("江西"), QStringLiteral("山东"),
        QStringLiteral("河南"),   QStringLiteral("湖北"), QStringLiteral("湖南"),
        QStringLiteral("广东"),   QStringLiteral("海南"), QStringLiteral("四川"),
        QStringLiteral("贵州"),   QStringLiteral("云南"), QStringLiteral("陕西"),
        QStringLiteral("甘肃"),   QStringLiteral("青海"), QStringLiteral("台湾"),
        QStringLiteral("内蒙古"), QStringLiteral("广西"), QStringLiteral("西藏"),
        QStringLiteral("宁夏"),   QStringLiteral("新疆"), QStringLiteral("香港"),
        QStringLiteral("澳门")};
    return names;
}

// Compares short names only, so 北京市 itself is no municipality here.
bool isMunicipality(const QString& name) {
    return name == QStringLiteral("北京") || name == QStringLiteral("天津") ||
           name == QStringLiteral("上海") || name == QStringLiteral("重庆");
}

// A place name: no character of a kind of place, of a street or a number.
constexpr char16_t kNamePart[] = u"[^省市县区路街道号巷弄\\d\\s,，、]";

} // namespace

AddressPlaces addressPlaces(const QString& address) {
    static const QRegularExpression country(QStringLiteral("^(中华人民共和国|中国)"));
    static const QRegularExpression provinceSuffix(
        QStringLiteral("^(省|特别行政区|壮族自治区|回族自治区|维吾尔自治区|自治区)"));
    // Lazy, and the name part excludes 市 and 区, so 杭州市西湖区 yields 杭州市 and stops there.
    static const QRegularExpression city(QStringLiteral("^(%1{1,9}?(市|自治州|地区|盟))")
                                             .arg(QString::fromUtf16(kNamePart)));
    static const QRegularExpression district(
        QStringLiteral("^(%1{1,9}?(自治县|自治旗|区|县|市|旗))").arg(QString::fromUtf16(kNamePart)));
    static const QRegularExpression zone(
        QStringLiteral("开发区|高新区|工业园|园区|保税区|科技园|试验区|示范区"));

    AddressPlaces places;
    // The country pattern is anchored, so only a leading 中国 or 中华人民共和国 is removed.
    QString rest = address.simplified().remove(QLatin1Char(' ')).remove(country);
    QString shortProvince;
    for (const QString& name : provinceNames()) {
        if (!rest.startsWith(name))
            continue;
        const QString after = rest.mid(name.size());
        const QRegularExpressionMatch suffix = provinceSuffix.match(after);
        // 浙江省… gives 浙江省 by its suffix and 北京市… gives 北京市. 吉林市… sets nothing and leaves rest
        // whole, so the city pattern reads 吉林市.
        if (suffix.hasMatch()) {
            places.province = name + suffix.captured(1);
        } else if (isMunicipality(name) && after.startsWith(QStringLiteral("市"))) {
            places.province = name + QStringLiteral("市");
        } else if (!after.startsWith(QStringLiteral("市"))) {
            places.province = name; // 吉林市 is a city of 吉林省, not the province
        }
        if (!places.province.isEmpty()) {
            shortProvince = name;
            // Cuts the province as written, suffix included, so the city is read from what follows
            // it.
            rest = rest.mid(places.province.size());
        }
        // Only the first name found is tried, whether or not it gave a province.
        break;
    }
    if (const QRegularExpressionMatch m = city.match(rest); m.hasMatch()) {
        places.city = m.captured(1);
        rest = rest.mid(places.city.size());
    } else if (isMunicipality(shortProvince)) {
        // A municipality's address often writes no city: 北京市朝阳区 leaves 朝阳区, which the city pattern
        // rejects, so the city repeats the province.
        places.city = shortProvince + QStringLiteral("市");
    }
    // Nothing is cut here, since the district is the last level read. 高新区 matches as a district,
    // but the zone check leaves it empty.
    if (const QRegularExpressionMatch m = district.match(rest);
        m.hasMatch() && !zone.match(m.captured(1)).hasMatch())
        places.district = m.captured(1);
    return places;
}

} // namespace workbench
