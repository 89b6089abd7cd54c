/*
 * Builds the tables of an empty SQLite database from one script text and stamps the file with a
 * version number that can be checked later. CreateSchema copies the script, swaps two placeholders
 * for generated column lists, and runs the result in one transaction together with the version
 * stamp, so the number stands for a complete set of tables. CheckSchema compares only that number
 * and does not look at the tables. A change to the script therefore goes unnoticed in existing
 * databases unless SchemaVersion changes with it.
 */
#include "appserver/Schema.h"

#include <string_view>

namespace kovi::appserver {

namespace {

// Placeholders in the table texts below, expanded once, so the audit and user-defined fields
// are written in one place.
constexpr std::string_view AuditPlaceholder = "@AUDIT@";
// Expansion is plain text replacement, and neither list ends with a comma, so the table text
// writes the one that follows, as in "@AUDIT@," before a key. SQL wants table constraints after
// the columns, so both placeholders must stand ahead of a table's PRIMARY KEY (...) line.
constexpr std::string_view UdfPlaceholder = "@UDF@";

// The table texts may depend on a name in this list: DOCUS has CREATOR in its primary key although
// its own text declares no such column, so renaming that field here would make the script fail.
String AuditColumns() {
    // The order matches AuditFieldNames in the header, and the two have to change together. A row
    // inserted without audit values gets empty texts and a FLAG of 1.
    return "COMPANY VARCHAR(10) DEFAULT '', CREATOR VARCHAR(10) DEFAULT '', "
           "USR_GROUP VARCHAR(10) DEFAULT '', CREATE_DATE VARCHAR(17) DEFAULT '', "
           "MODIFIER VARCHAR(10) DEFAULT '', MODI_DATE VARCHAR(17) DEFAULT '', "
           "FLAG FLOAT DEFAULT 1";
}

// Gives 24 columns in two runs with a gap in the numbers: UDF01 to UDF12 hold text, UDF51 to UDF62
// hold numbers.
String UdfColumns() {
    String columns;
    for (int i = 1; i <= 12; ++i) {
        // Pads to two digits, so 1 gives UDF01 and 12 gives UDF12.
        const String n = (i < 10 ? "0" : "") + std::to_string(i);
        columns += "UDF" + n + " VARCHAR(255) DEFAULT '', ";
    }
    // The text run can end in a comma because this run follows it, but the last column here must
    // not, or a table that closes right after the placeholder would be a syntax error: 61 still
    // adds a comma, 62 adds none. Extending the range means changing the loop's bound and this
    // test together.
    for (int i = 51; i <= 62; ++i)
        columns += "UDF" + std::to_string(i) + " FLOAT DEFAULT 0" + (i < 62 ? ", " : "");
    return columns;
}

// Table texts. Sizes are declared (VARCHAR(n)) because the providers and the base-data check
// read them as field sizes.
constexpr std::string_view Tables = R"sql(
-- Companies served by this database and the database name each logs in with.
CREATE TABLE QMCMB (
    MB001 VARCHAR(10) PRIMARY KEY,      -- company ID
    MB002 VARCHAR(60) DEFAULT '',       -- company name
    MB003 VARCHAR(20) NOT NULL,         -- database name (Connect's DataBase)
    MB008 VARCHAR(255) DEFAULT '',      -- sign-off web service settings, passed through
    MB009 VARCHAR(255) DEFAULT '',
    @AUDIT@);

-- Users.
CREATE TABLE QMCMA (
    MA001 VARCHAR(10) PRIMARY KEY,      -- user ID
    MA002 VARCHAR(30) DEFAULT '',       -- user name
    MA003 VARCHAR(10) REFERENCES QMCMC(MC001),  -- user group (USER_GROUP)
    @AUDIT@);

-- User groups.
CREATE TABLE QMCMC (
    MC001 VARCHAR(10) PRIMARY KEY,      -- group ID
    MC002 VARCHAR(30) DEFAULT '',       -- group name
    @AUDIT@);

-- Programs of the suite (the program entry).
CREATE TABLE ADMMB (
    MB001 VARCHAR(20) PRIMARY KEY,      -- program ID
    MB002 VARCHAR(60) DEFAULT '',       -- caption (simplified Chinese)
    MB003 VARCHAR(20) DEFAULT '',       -- print format identifier
    MB004 VARCHAR(60) DEFAULT '',       -- transaction server
    MB005 VARCHAR(60) DEFAULT '',       -- transaction program
    MB006 VARCHAR(60) DEFAULT '',       -- sign-off database
    MB007 VARCHAR(60) DEFAULT '',       -- sign-off site
    MB008 VARCHAR(60) DEFAULT '',       -- sign-off server address
    MB009 VARCHAR(1) DEFAULT 'N',       -- sign-off flag Y/N
    MB010 VARCHAR(1) DEFAULT '',        -- body-required mode W/E/Z
    MB011 VARCHAR(60) DEFAULT '',       -- caption (English)
    MB012 VARCHAR(60) DEFAULT '',       -- caption (traditional Chinese)
    MB013 VARCHAR(60) DEFAULT '',       -- short caption
    @AUDIT@);

-- Program definitions delivered as server data: M11_TABLE, M11_KEY, M11_SELECT, D11_...,
-- H11_..., F11_..., MAX_RECORD and kin, one name=value pair per row.
CREATE TABLE ADMMC (
    MC001 VARCHAR(20) NOT NULL REFERENCES ADMMB(MB001) ON DELETE CASCADE,  -- program ID
    MC002 VARCHAR(20) NOT NULL,         -- definition name
    MC003 VARCHAR(2000) DEFAULT '',     -- value (one line)
    @AUDIT@,
    PRIMARY KEY (MC001, MC002));

-- Rights of a user, or of a group for its users without a row of their own, per program.
CREATE TABLE ADMMG (
    MG001 VARCHAR(20) NOT NULL REFERENCES ADMMB(MB001) ON DELETE CASCADE,  -- program ID
    MG002 VARCHAR(1) NOT NULL CHECK (MG002 IN ('U', 'G')),  -- U user, G group
    MG003 VARCHAR(10) NOT NULL,         -- user or group ID
    MG004 VARCHAR(255) DEFAULT '',      -- POWER_DATA
    MG005 VARCHAR(2000) DEFAULT '',     -- EX_POWER
    MG006 VARCHAR(2000) DEFAULT '',     -- GROUP_LIST
    MG007 VARCHAR(1) DEFAULT 'N',       -- BaseLimited
    @AUDIT@,
    PRIMARY KEY (MG001, MG002, MG003));

-- Labels of user-defined fields.
CREATE TABLE ADMMD (
    MD001 VARCHAR(20) NOT NULL,         -- table
    MD002 VARCHAR(20) NOT NULL,         -- field
    MD003 VARCHAR(60) DEFAULT '',       -- label (Chinese)
    MD004 VARCHAR(60) DEFAULT '',       -- label (English)
    @AUDIT@,
    PRIMARY KEY (MD001, MD002));

-- Form settings documents, per company and program.
CREATE TABLE ADMMF (
    MF001 VARCHAR(10) NOT NULL,         -- company ID
    MF002 VARCHAR(20) NOT NULL,         -- program ID
    MF003 TEXT DEFAULT '',              -- the XML document
    @AUDIT@,
    PRIMARY KEY (MF001, MF002));

-- Colour rules of a program (the colour-rule XML).
CREATE TABLE ADMNH (
    NH001 VARCHAR(20) PRIMARY KEY,      -- program ID
    NH002 VARCHAR(60) DEFAULT '',       -- description
    NH003 TEXT DEFAULT '',              -- the XML text
    @AUDIT@);

-- System parameters of a company (SYS001, SYS002, ...).
CREATE TABLE ADMMS (
    MS001 VARCHAR(10) NOT NULL,         -- company ID
    MS002 VARCHAR(20) NOT NULL,         -- parameter name
    MS003 VARCHAR(255) DEFAULT '',      -- value
    @AUDIT@,
    PRIMARY KEY (MS001, MS002));

-- User options documents, per company, user, scope (program or all) and section.
CREATE TABLE ADMMU (
    MU001 VARCHAR(10) NOT NULL,         -- company ID
    MU002 VARCHAR(10) NOT NULL,         -- user ID
    MU003 VARCHAR(20) NOT NULL,         -- scope: program ID or "********************"
    MU004 VARCHAR(60) NOT NULL,         -- section
    MU005 TEXT DEFAULT '',              -- the XML document
    @AUDIT@,
    PRIMARY KEY (MU001, MU002, MU003, MU004));

-- User-defined field rule sets and their rules: the server computes a rule's target field
-- from its related fields (";"-separated names) by the named definition.
CREATE TABLE ADMTK (
    TK001 VARCHAR(20) NOT NULL,         -- rule set key
    TK003 VARCHAR(1) DEFAULT 'N',       -- "Y" for an active rule set
    @AUDIT@,
    PRIMARY KEY (TK001));

CREATE TABLE ADMTL (
    TL001 VARCHAR(20) NOT NULL REFERENCES ADMTK(TK001) ON DELETE CASCADE,  -- rule set key
    TL003 VARCHAR(20) NOT NULL,         -- program ID
    TL005 VARCHAR(10) NOT NULL,         -- table code: "Z01" head, "Z01D" body
    TL006 VARCHAR(20) NOT NULL,         -- target field
    TL010 VARCHAR(1) DEFAULT 'N',       -- "Y" for an active rule
    TL011 INTEGER DEFAULT 0,            -- order of the rules
    TL012 VARCHAR(255) DEFAULT '',      -- related fields
    TL013 VARCHAR(60) DEFAULT '',       -- definition ID
    @AUDIT@,
    PRIMARY KEY (TL001, TL003, TL005, TL006));

-- Saved query schemes.
CREATE TABLE DOCUS (
    NCONDITION VARCHAR(20) NOT NULL,    -- scheme name
    PROGRAMME VARCHAR(20) NOT NULL,     -- program ID
    VCONDITION TEXT DEFAULT '',         -- content
    ActivePage INTEGER DEFAULT 0,       -- query dialog page 0, 1 or 2
    @AUDIT@,
    PRIMARY KEY (NCONDITION, CREATOR, PROGRAMME));

-- Attachments of documents.
CREATE TABLE ATTACH (
    Parent VARCHAR(20) NOT NULL,        -- program ID
    KeyValues VARCHAR(255) NOT NULL,    -- document key text (values joined by "||")
    CompanyID VARCHAR(10) NOT NULL,
    UserID VARCHAR(10) DEFAULT '',
    Type VARCHAR(10) DEFAULT '',
    SeqNo INTEGER NOT NULL,
    FileName VARCHAR(255) DEFAULT '',
    DocID VARCHAR(60) DEFAULT '',
    Revision VARCHAR(20) DEFAULT '',
    AddDate VARCHAR(8) DEFAULT '',
    AddTime VARCHAR(8) DEFAULT '',
    KeyFields VARCHAR(255) DEFAULT '',
    PRIMARY KEY (Parent, CompanyID, KeyValues, SeqNo));

-- Sign-off rules per program and document type ("****" for every type).
CREATE TABLE ADMMQ (
    MQ001 VARCHAR(20) NOT NULL,         -- program ID
    MQ002 VARCHAR(20) NOT NULL,         -- document type
    MQ003 VARCHAR(1) DEFAULT 'N',       -- confirm needs sign-off (Y, C, y)
    MQ004 VARCHAR(255) DEFAULT '',
    MQ006 VARCHAR(1) DEFAULT 'N',       -- unconfirm needs sign-off
    MQ007 VARCHAR(1) DEFAULT 'N',       -- invalidate needs sign-off
    MQ008 VARCHAR(1) DEFAULT 'N',       -- revoking an invalidation needs sign-off
    @AUDIT@,
    PRIMARY KEY (MQ001, MQ002));

-- Sign-off links and drill-down links of a program.
CREATE TABLE ADMMR (
    MR001 VARCHAR(20) NOT NULL,         -- program ID
    MR002 VARCHAR(20) NOT NULL,         -- document type or link key
    MR003 VARCHAR(255) DEFAULT '',
    MR004 VARCHAR(60) DEFAULT '',       -- field
    MR005 VARCHAR(60) DEFAULT '',       -- table
    MR006 VARCHAR(255) DEFAULT '',
    MR007 VARCHAR(60) DEFAULT '',       -- column read from the table
    MR008 VARCHAR(255) DEFAULT '',
    MR009 VARCHAR(255) DEFAULT '',
    MR010 VARCHAR(255) DEFAULT '',
    MR011 VARCHAR(10) DEFAULT '',       -- order
    @AUDIT@,
    PRIMARY KEY (MR001, MR002, MR004, MR005));

-- Sign-off rules kept by the sign-off product.
CREATE TABLE XQSMC (
    MC001 VARCHAR(20) NOT NULL,         -- program ID
    MC002 VARCHAR(20) NOT NULL,         -- document type
    MC006 VARCHAR(1) DEFAULT 'N',       -- confirm needs sign-off
    MC007 VARCHAR(1) DEFAULT 'N',       -- unconfirm needs sign-off
    MC008 VARCHAR(1) DEFAULT 'N',       -- invalidate needs sign-off
    MC009 VARCHAR(255) DEFAULT '',
    PRIMARY KEY (MC001, MC002));

-- Sign-off job queue.
CREATE TABLE XQJOBQUE (
    XQ001 VARCHAR(10) NOT NULL,         -- company ID
    XQ002 VARCHAR(20) NOT NULL,         -- program ID
    XQ003 VARCHAR(255) NOT NULL);       -- document key text
CREATE INDEX XQJOBQUE_KEY ON XQJOBQUE (XQ001, XQ002, XQ003);

-- Documents sent for sign-off and the product's reply.
CREATE TABLE XQSME (
    ME001 VARCHAR(20) NOT NULL,         -- program ID
    ME002 VARCHAR(60) DEFAULT '',       -- key values 1 to 5
    ME003 VARCHAR(60) DEFAULT '',
    ME004 VARCHAR(60) DEFAULT '',
    ME005 VARCHAR(60) DEFAULT '',
    ME006 VARCHAR(60) DEFAULT '',
    ME007 TEXT DEFAULT '');             -- reply XML

-- Chart of accounts.
CREATE TABLE ACTMA (
    MA001 VARCHAR(20) PRIMARY KEY,      -- account number
    MA002 VARCHAR(60) DEFAULT '',       -- name
    MA003 VARCHAR(60) DEFAULT '',       -- alias
    MA004 INTEGER DEFAULT 1,            -- level
    MA005 VARCHAR(20) DEFAULT '',       -- parent account
    MA006 VARCHAR(1) DEFAULT 'D' CHECK (MA006 IN ('D', 'C')),  -- nature: debit, credit
    MA007 VARCHAR(1) DEFAULT 'N' CHECK (MA007 IN ('Y', 'N')),  -- kept by department
    @AUDIT@);

-- Departments.
CREATE TABLE CMSME (
    ME001 VARCHAR(6) PRIMARY KEY,       -- department code
    ME002 VARCHAR(20) DEFAULT '',       -- name
    @AUDIT@);

-- Report format headers.
CREATE TABLE ACTTE (
    TE001 VARCHAR(6) COLLATE RTRIM PRIMARY KEY,  -- report number
    TE002 VARCHAR(60) DEFAULT '',       -- report name
    TE003 VARCHAR(1) DEFAULT '1' CHECK (TE003 IN ('1', '2')),  -- nature
    TE004 VARCHAR(255) DEFAULT '',      -- remark
    @AUDIT@,
    @UDF@);

-- Report format lines.
CREATE TABLE ACTTF (
    TF001 VARCHAR(6) COLLATE RTRIM NOT NULL
        REFERENCES ACTTE(TE001) ON DELETE CASCADE ON UPDATE CASCADE DEFERRABLE INITIALLY DEFERRED,
    TF002 VARCHAR(4) COLLATE RTRIM NOT NULL,  -- line number
    TF003 VARCHAR(1) DEFAULT '1',       -- print codes 1 to 3
    TF004 VARCHAR(1) DEFAULT 'N',
    TF005 VARCHAR(1) DEFAULT 'L',
    TF006 FLOAT DEFAULT 0,              -- indentation
    TF007 VARCHAR(20) DEFAULT '',       -- account number, name, alias
    TF008 VARCHAR(60) DEFAULT '',
    TF009 VARCHAR(60) DEFAULT '',
    TF010 VARCHAR(2) DEFAULT '0',       -- amount source
    TF011 VARCHAR(1) DEFAULT '0',       -- sum columns 1 to 9
    TF012 VARCHAR(1) DEFAULT '0',
    TF013 VARCHAR(1) DEFAULT '0',
    TF014 VARCHAR(1) DEFAULT '0',
    TF015 VARCHAR(1) DEFAULT '0',
    TF016 VARCHAR(1) DEFAULT '0',
    TF017 VARCHAR(1) DEFAULT '0',
    TF018 VARCHAR(1) DEFAULT '0',
    TF019 VARCHAR(1) DEFAULT '0',
    TF020 VARCHAR(1) DEFAULT '0',       -- percentage column
    TF021 VARCHAR(6) DEFAULT '',        -- department range
    TF022 VARCHAR(6) DEFAULT '',
    TF023 VARCHAR(4) DEFAULT '',        -- printed row number
    @AUDIT@,
    @UDF@,
    PRIMARY KEY (TF001, TF002));
)sql";

// Works in place and leaves a text without the placeholder as it is. The search text must not be
// empty, because an empty one is found at every position and the loop would not end.
void ReplaceAll(String& text, std::string_view what, const String& with) {
    // Each search resumes behind the text just inserted, so a replacement is not itself expanded.
    // With "x@UDF@y" and the replacement "abc", the hit at 1 gives "xabcy" and the next search
    // starts at 4, where it finds nothing.
    for (std::size_t at = text.find(what); at != String::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

// Must be called outside a transaction, because it changes the journal mode and then opens a
// transaction of its own.
void CreateSchema(Database& db) {
    // The catalogue lists indexes, views and triggers as well as tables, so a file holding one of
    // these also counts as not empty. A null value means that no row was found. A zero-length file
    // passes, since SQLite reads it as an empty database.
    if (!IsNull(db.QueryValue("SELECT 1 FROM sqlite_schema LIMIT 1")))
        throw platform::EDatabaseError("create schema: the database \"" + db.FileName() +
                                       "\" is not empty");
    String script(Tables);
    ReplaceAll(script, AuditPlaceholder, AuditColumns());
    // The two expansions could run in either order, as neither list contains the other's
    // placeholder, but both must be done before the script runs.
    ReplaceAll(script, UdfPlaceholder, UdfColumns());
    // Readers do not wait for a writer, so sessions and the host's services share the file.
    db.ExecuteScript("PRAGMA journal_mode = WAL");
    // Starts after the journal mode is set, since SQLite does not switch to WAL inside a
    // transaction. The mode is stored in the database file, so connections opened later find it in
    // place.
    Transaction transaction(db);
    // SQLite accepts a reference to a table that does not exist yet, which is why QMCMA can name
    // QMCMC before the script creates it. Tables may therefore stand in any order, but an index
    // such as XQJOBQUE_KEY must follow its table.
    db.ExecuteScript(script);
    db.ExecuteScript("PRAGMA user_version = " + std::to_string(SchemaVersion));
    transaction.Commit();
}

// Changes nothing in the database. SQLite reports 0 for a file whose version was never set, so an
// empty database fails here as well.
void CheckSchema(Database& db) {
    const Int64 version = ValueInt(db.QueryValue("PRAGMA user_version"));
    // Only an exact match passes: with SchemaVersion at 1, both 0 and 2 are refused, because
    // nothing here converts an older layout or knows a newer one.
    if (version != SchemaVersion)
        throw platform::EDatabaseError("the database \"" + db.FileName() +
                                       "\" has schema version " + std::to_string(version) +
                                       ", this server needs " + std::to_string(SchemaVersion));
}

} // namespace kovi::appserver
