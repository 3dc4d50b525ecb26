#pragma once

// Every statement the program issues, named by purpose. Values are bound parameters
// (?1, ?2, ...), in the order given in each comment; nothing is ever spliced into the text.
// Keys (网站id, 用户id) are bound as the text read from a list's tag; the columns' integer
// affinity makes '7' and 7 the same value.
namespace store::sql {

// --- 网站表, the site catalog ---------------------------------------------------------

// S1: every site, newest first.
inline constexpr const char* kSitesNewestFirst = "select * from 网站表 order by 网站id desc";
// S2: sites whose name contains ?1 (% and _ in it act as wildcards), in table order.
inline constexpr const char* kSitesNameLike =
    "select * from 网站表 where 网站名称 like '%' || ?1 || '%'";
// S1 and S2 for the lists: only what a row shows, 网站id first, then 网站名称, 网站类型,
// 网站排名, 网站百度收录, 网站注册地址 (read by position).
inline constexpr const char* kSiteListNewestFirst =
    "select 网站id,网站名称,网站类型,网站排名,网站百度收录,网站注册地址 from 网站表 "
    "order by 网站id desc";
inline constexpr const char* kSiteListNameLike =
    "select 网站id,网站名称,网站类型,网站排名,网站百度收录,网站注册地址 from 网站表 "
    "where 网站名称 like '%' || ?1 || '%'";
// One site as the lists show it, by ?1 = 网站id: the columns of kSiteListNewestFirst and its
// number of accounts.
inline constexpr const char* kSiteListRowById =
    "select 网站id,网站名称,网站类型,网站排名,网站百度收录,网站注册地址,"
    "(select count(*) from 用户表 where 用户表.网站id = 网站表.网站id) from 网站表 "
    "where 网站id=?1";
// The oldest site whose name contains ?1 (case-sensitive), as the download recognises a site:
// the lowest row of the newest-first list.
inline constexpr const char* kOldestSiteNameContaining =
    "select 网站id from 网站表 where instr(网站名称, ?1) > 0 order by 网站id limit 1";
// S3: every site, for the duplicate-name test.
inline constexpr const char* kAllSites = "select * from 网站表";
// Every site, oldest first, for publishing the catalog as a web service.
inline constexpr const char* kSitesOldestFirst = "select * from 网站表 order by 网站id";
// S4: one site by ?1 = 网站id.
inline constexpr const char* kSiteById = "select * from 网站表 where 网站id=?1";
// S5: add a site. ?1 网站名称, ?2 网站类型, ?3 网站注册地址.
inline constexpr const char* kInsertSite =
    "insert into 网站表(网站名称,网站类型,网站注册地址) values (?1,?2,?3)";
// S6: change a site. ?1 网站名称, ?2 网站类型, ?3 网站注册地址, ?4 网站id.
inline constexpr const char* kUpdateSite =
    "update 网站表 set 网站名称=?1,网站类型=?2,网站注册地址=?3 where 网站id=?4";
// S7: delete a site by ?1 = 网站id.
inline constexpr const char* kDeleteSite = "delete from 网站表 where 网站id=?1";
// S8: store a fill script exactly as given. ?1 script, ?2 网站id.
inline constexpr const char* kUpdateSiteScript =
    "update 网站表 set 注册配置脚本=?1 where 网站id=?2";
// S9: refresh a known site from downloaded data. ?1 网站排名, ?2 网站百度收录, ?3 script,
// ?4 网站id.
inline constexpr const char* kUpdateSiteDownloaded =
    "update 网站表 set 网站排名=?1,网站百度收录=?2,注册配置脚本=?3 where 网站id=?4";
// S9 without the script, for a record whose script arrived damaged: the stored script stays.
// ?1 网站排名, ?2 网站百度收录, ?3 网站id.
inline constexpr const char* kUpdateSiteRank =
    "update 网站表 set 网站排名=?1,网站百度收录=?2 where 网站id=?3";
// S10: add a downloaded site. ?1 网站注册地址, ?2 网站排名, ?3 网站百度收录, ?4 网站名称,
// ?5 网站类型, ?6 script.
inline constexpr const char* kInsertSiteDownloaded =
    "insert into 网站表(网站注册地址,网站排名,网站百度收录,网站名称,网站类型,注册配置脚本) "
    "values(?1,?2,?3,?4,?5,?6)";

// --- 用户表, the accounts ---------------------------------------------------------------

// A1: the accounts of site ?1, to count them.
inline constexpr const char* kAccountsOfSite = "select * from 用户表 where 网站id=?1";
// The number of accounts of every site that has any, as 网站id and 帐户数. The integer affinity
// of 网站id groups '7' and 7 together, as A1 counts them.
inline constexpr const char* kAccountCountsBySite =
    "select 网站id, count(*) as 帐户数 from 用户表 group by 网站id";
// The number of accounts of site ?1, as 帐户数.
inline constexpr const char* kAccountCountOfSite =
    "select count(*) as 帐户数 from 用户表 where 网站id=?1";
// A2: the accounts of site ?1, newest first.
inline constexpr const char* kAccountsOfSiteNewestFirst =
    "select * from 用户表 where 网站id=?1 order by 用户id desc";
// The accounts whose site is gone (网站id names no site, or none), newest first.
inline constexpr const char* kAccountsOfNoSiteNewestFirst =
    "select * from 用户表 where 网站id is null or 网站id not in (select 网站id from 网站表) "
    "order by 用户id desc";
// A3: an account of site ?1 with user name ?2 (duplicate test).
inline constexpr const char* kAccountByName = "select * from 用户表 where 网站id=?1 and 用户名=?2";
// A4, A5: add an account, from the account manager or the workbench. ?1 用户名, ?2 密码,
// ?3 网站id (text or integer; the column's affinity stores both as the same number).
inline constexpr const char* kInsertAccount =
    "insert into 用户表(用户名,密码,网站id) values(?1,?2,?3)";
// A6: change an account. ?1 用户名, ?2 密码, ?3 用户id.
inline constexpr const char* kUpdateAccount = "update 用户表 set 用户名=?1,密码=?2 where 用户id=?3";
// A7: delete an account by ?1 = 用户id.
inline constexpr const char* kDeleteAccount = "delete from 用户表 where 用户id=?1";
// A8: delete every account of site ?1.
inline constexpr const char* kDeleteAccountsOfSite = "delete from 用户表 where 网站id = ?1";

// --- 企业资料表, the company profile -----------------------------------------------------

// P1: the profile row.
inline constexpr const char* kProfile = "select * from 企业资料表 where 企业id=1";
// P2, P3: recreate the profile row.
inline constexpr const char* kDeleteProfiles = "delete from 企业资料表";
inline constexpr const char* kInsertProfile = "insert into 企业资料表(企业id) values (1)";
// P4: save the profile. Values by column: ?1 用户名, ?2 密码, ?3 电子邮箱, ?4 公司名称,
// ?5 真实姓名, ?6 区号, ?7 电话号码, ?8 分机号, ?9 手机号码, ?10 公司地址, ?11 公司简介,
// ?12 密码提示问题, ?13 密码提示答案, ?14 公司网址, ?15 主营产品, ?16 邮政编码.
inline constexpr const char* kUpdateProfile =
    "update 企业资料表 set 用户名=?1,密码=?2,电子邮箱=?3,公司名称=?4,真实姓名=?5,区号=?6,"
    "电话号码=?7,分机号=?8,手机号码=?9,公司地址=?10,公司简介=?11,密码提示问题=?12,"
    "密码提示答案=?13,公司网址=?14,主营产品=?15,邮政编码=?16 where 企业id=1";

// --- 英文资料表, the English texts of the profile (one row, 企业id=1) -------------------------

// Made at the first save, so a database made before it and 企业资料表 stay as they are.
inline constexpr const char* kCreateEnglishProfile =
    "CREATE TABLE IF NOT EXISTS 英文资料表 (企业id INTEGER PRIMARY KEY, 公司名称 TEXT, 名 TEXT, "
    "姓 TEXT, 真实姓名 TEXT, 主营产品 TEXT, 公司地址 TEXT, 城市 TEXT, 省份 TEXT, 国家 TEXT, "
    "国家区号 TEXT, 公司简介 TEXT)";
// Whether the table is there (a database made before it has none).
inline constexpr const char* kEnglishProfileTableExists =
    "select 1 from sqlite_master where type='table' and name='英文资料表'";
// The English row.
inline constexpr const char* kEnglishProfile =
    "select 公司名称, 名, 姓, 真实姓名, 主营产品, 公司地址, 城市, 省份, 国家, 国家区号, 公司简介 "
    "from 英文资料表 where 企业id=1";
// Save the English row, values in the select's column order (?1 公司名称 .. ?11 公司简介).
inline constexpr const char* kSaveEnglishProfile =
    "insert or replace into 英文资料表(企业id, 公司名称, 名, 姓, 真实姓名, 主营产品, 公司地址, "
    "城市, 省份, 国家, 国家区号, 公司简介) values (1,?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)";

// --- 框架来源表, the frames of other sites a site's script may fill -------------------------

// The table as schema.sql creates it; run before a write, for a database made before it.
inline constexpr const char* kCreateFrameAnswers =
    "CREATE TABLE IF NOT EXISTS 框架来源表 (网站id INTEGER NOT NULL, 来源 TEXT NOT NULL, "
    "允许 INTEGER NOT NULL, PRIMARY KEY (网站id, 来源))";
// Whether the table is there (a database made before it has none).
inline constexpr const char* kFrameAnswersTableExists =
    "select 1 from sqlite_master where type='table' and name='框架来源表'";
// The user's answers for site ?1: 来源 (an origin) and 允许 (1 allowed, 0 refused).
inline constexpr const char* kFrameAnswersOfSite =
    "select 来源, 允许 from 框架来源表 where 网站id=?1 order by 来源";
// Keep an answer for a site that exists (no row for a deleted one). ?1 网站id, ?2 来源, ?3 允许.
inline constexpr const char* kSaveFrameAnswer =
    "insert or replace into 框架来源表(网站id,来源,允许) select ?1,?2,?3 "
    "where exists (select 1 from 网站表 where 网站id=?1)";
// Forget an answer: the workbench asks again. ?1 网站id, ?2 来源.
inline constexpr const char* kForgetFrameAnswer =
    "delete from 框架来源表 where 网站id=?1 and 来源=?2";
// The answers go with their site. ?1 网站id.
inline constexpr const char* kDeleteFrameAnswersOfSite = "delete from 框架来源表 where 网站id=?1";

} // namespace store::sql
