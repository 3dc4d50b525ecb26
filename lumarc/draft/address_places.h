#pragma once

#include <QString>

namespace workbench {

// The places a Chinese address names, each as the address writes it: 浙江省杭州市西湖区文三路
// 100号 gives 浙江省, 杭州市 and 西湖区. A level the address does not name stays empty. A
// municipality is its own province and city (北京市朝阳区… gives 北京市, 北京市, 朝阳区). A
// development zone (高新区, 经济开发区) is no district that a site lists.
struct AddressPlaces {
    QString province;
    QString city;
    QString district;
};

AddressPlaces addressPlaces(const QString& address);

} // namespace workbench
