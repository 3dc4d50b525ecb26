-- The prepared database of Lumarc. Created once, by the run script, when dat.db is absent.
-- AUTOINCREMENT keeps 网站id and 用户id increasing with every insert and never reused.
CREATE TABLE IF NOT EXISTS 网站表 (
    网站id        INTEGER PRIMARY KEY AUTOINCREMENT,
    网站名称      TEXT,
    网站类型      TEXT,
    网站注册地址  TEXT,
    网站排名      TEXT,
    网站百度收录  TEXT,
    注册配置脚本  TEXT
);

-- 网站id has integer affinity so that '7' and 7 store and compare as the same value.
CREATE TABLE IF NOT EXISTS 用户表 (
    用户id  INTEGER PRIMARY KEY AUTOINCREMENT,
    用户名  TEXT,
    密码    TEXT,
    网站id  INTEGER
);
CREATE INDEX IF NOT EXISTS 用户表_网站id ON 用户表(网站id);

CREATE TABLE IF NOT EXISTS 企业资料表 (
    企业id        INTEGER,
    用户名        TEXT,
    密码          TEXT,
    电子邮箱      TEXT,
    公司名称      TEXT,
    真实姓名      TEXT,
    区号          TEXT,
    电话号码      TEXT,
    分机号        TEXT,
    手机号码      TEXT,
    公司地址      TEXT,
    公司简介      TEXT,
    密码提示问题  TEXT,
    密码提示答案  TEXT,
    公司网址      TEXT,
    主营产品      TEXT,
    邮政编码      TEXT
);

-- The frames of another site (another registrable domain) that a site's script may fill: the
-- user's answer per site and origin ("http://host:port"), 允许 1 allowed, 0 refused.
CREATE TABLE IF NOT EXISTS 框架来源表 (
    网站id  INTEGER NOT NULL,
    来源    TEXT NOT NULL,
    允许    INTEGER NOT NULL,
    PRIMARY KEY (网站id, 来源)
);
