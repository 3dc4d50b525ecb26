/*
 * Table tests for addressPlaces, which picks out the province, city and district that an address
 * names and keeps each as the address writes it. Each row joins the three parts with '|', so a
 * missing part shows as an empty slot.
 */
#include "lumarc/draft/address_places.h"

#include <QtTest>

using workbench::addressPlaces;

// The province, city and district an address names, as it writes them.
class TestAddressPlaces : public QObject {
    Q_OBJECT

private slots:
    void places_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("places"); // province|city|district
        QTest::newRow("all three") << "浙江省杭州市西湖区文三路100号" << "浙江省|杭州市|西湖区";
        QTest::newRow("with the country and spaces")
            << "中国 广东省 深圳市 南山区 科技园路1号" << "广东省|深圳市|南山区";
        QTest::newRow("no district") << "浙江省杭州市文三路100号" << "浙江省|杭州市|";
        QTest::newRow("no province") << "杭州市西湖区文三路100号" << "|杭州市|西湖区";
        QTest::newRow("a province without 省") << "广东广州市天河区体育西路1号" << "广东|广州市|天河区";
        // For a municipality, the city is expected to repeat the province name with 市, even when
        // the address leaves 市 out.
        QTest::newRow("a municipality") << "北京市朝阳区建国路88号" << "北京市|北京市|朝阳区";
        QTest::newRow("a municipality without 市") << "上海浦东新区世纪大道1号" << "上海|上海市|浦东新区";
        // A name written with 市 at the start is read as a city only, leaving the province empty.
        QTest::newRow("a city named as its province") << "吉林市船营区解放路1号" << "|吉林市|船营区";
        QTest::newRow("an autonomous region and prefecture")
            << "新疆维吾尔自治区阿克苏地区阿克苏市解放路1号" << "新疆维吾尔自治区|阿克苏地区|阿克苏市";
        QTest::newRow("a county-level city") << "浙江省金华市义乌市稠州北路1号" << "浙江省|金华市|义乌市";
        // A development zone does not count as a district, so the district stays empty.
        QTest::newRow("a development zone is no district")
            << "江苏省苏州市工业园区星湖街1号" << "江苏省|苏州市|";
        // An address that starts with a street, or that is not in Chinese, gives no places at all.
        QTest::newRow("a street first") << "文三路100号" << "||";
        QTest::newRow("empty") << "" << "||";
        QTest::newRow("English") << "88 Jianguo Road, Beijing" << "||";
    }
    void places() {
        QFETCH(QString, address);
        const workbench::AddressPlaces p = addressPlaces(address);
        QTEST(QStringList({p.province, p.city, p.district}).join(QLatin1Char('|')), "places");
    }
};

QTEST_MAIN(TestAddressPlaces)
#include "test_address_places.moc"
