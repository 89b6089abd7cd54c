/*
 * Finds the folder of language files from the configured code page, loads one XML document from a
 * file or from text given directly, and hands it to a TLangReader. The active state is derived
 * from that document, which Open and Close replace together with the reader. A new file name
 * clears the lines, lines holding text clear the name once loading is over, and either change
 * closes the controller until it is activated again. Message lookups do not use the open document:
 * they load the package's file on each call and fall back to the default text.
 */
#include "foundation/LanguageController.h"

#include "foundation/TarvixIni.h"
#include "platform/core/Format.h"
#include "platform/sys/Files.h"
#include "platform/sys/Paths.h"

namespace kovi {

using namespace platform;

namespace {

// The language folder of each interface code page.
String LanguageFolderOf(const String& uiCodePage) {
    if (uiCodePage == "936")
        return "CHS";
    if (uiCodePage == "950")
        return "CHT";
    if (uiCodePage == "437")
        return "ENG";
    return String();
}

bool IsAbsolute(const String& fileName) {
    return !fileName.empty() && fileName.front() == PathDelim;
}

} // namespace

String GetMultiLanguageDir(TDesignType designType) {
    String installation;
    String uiCodePage;
    if (designType == dtServer) {
        const TTarvixIniS configuration;
        installation = configuration.ServerPath;
        uiCodePage = configuration.UICodePage;
    } else {
        const TTarvixIniC configuration;
        installation = configuration.ClientPath;
        uiCodePage = configuration.UICodePage;
    }
    const String language = LanguageFolderOf(uiCodePage);
    // Without these tests an unknown code page would yield the MultiLanguage folder itself, and a
    // relative installation path would be searched for from the current folder.
    if (language.empty() || !IsAbsolute(installation))
        return String();
    const auto folder =
        FindPathIgnoringCase(NativePath(installation + "/MultiLanguage/" + language));
    if (!folder || !DirectoryExists(*folder))
        return String();
    return IncludeTrailingPathDelimiter(*folder);
}

bool LanguageFileExists(const String& fileName) {
    return IsAbsolute(fileName) && FileExists(fileName);
}

namespace {

// The message in the package's file of the language folder Folder (empty when there is none).
String LangMessageIn(const String& folder, const String& packageName, const String& messageId,
                     const String& defaultText) {
    if (folder.empty())
        return defaultText;
    const String fileName = ResolveStoredPath(folder + packageName + ".Lng");
    if (!LanguageFileExists(fileName))
        return defaultText;
    XmlDocument document;
    if (!document.Load(fileName))
        return defaultText;
    // The identifier "Saved" gives the path "//Saved/@Msg", the Msg attribute of an element of
    // that name at any depth. The result is tested as a node, so the default stands in for a
    // missing attribute, not for an empty text.
    const XmlNode message = document.SelectSingleNode(Format("//%s/@%s", {messageId, "Msg"}));
    return message ? message.Text() : defaultText;
}

} // namespace

String GetLangMessage(TDesignType designType, const String& packageName, const String& messageId,
                      const String& defaultText) {
    try {
        return LangMessageIn(GetMultiLanguageDir(designType), packageName, messageId, defaultText);
    } catch (const Exception&) {
        // A configuration that cannot be read or an identifier that is no name: the default.
        return defaultText;
    }
}

TLanguageController::TLanguageController(TComponent* owner)
    : TComponent(owner), lines_(std::make_unique<TStringList>()),
      excludeControls_(std::make_unique<TStringList>()) {
    lines_->OnChange = TNotifyEvent(this, &TLanguageController::LinesChanged);
    // The open reader follows every change of the list, however it is made.
    excludeControls_->OnChange = [this](TObject*) {
        if (reader_)
            reader_->SetExcludeControls(*excludeControls_);
    };
}

TLanguageController::~TLanguageController() = default;

void TLanguageController::SetFileName(const String& fileName) {
    if (fileName == fileName_)
        return;
    // The name is stored before the lines are cleared. LinesChanged drops the name only when some
    // line holds text, so the new name survives the clearing.
    fileName_ = fileName;
    lines_->Clear();
    SetActive(false);
}

void TLanguageController::SetLines(const TStrings* lines) {
    if (lines == nullptr)
        lines_->Clear();
    else
        lines_->Assign(lines);
}

// A list of nothing but empty lines counts as no text, and Open then goes by the file name.
bool TLanguageController::HasLines() const {
    for (int i = 0; i < lines_->Count(); ++i)
        if (!lines_->Get(i).empty())
            return true;
    return false;
}

void TLanguageController::LinesChanged(TObject*) {
    // While loading, a change of the list must neither clear the file name nor reach
    // SetActive(false), which would overwrite the requested state kept in pendingActive_.
    if (IsLoading())
        return;
    if (HasLines())
        fileName_.clear();
    SetActive(false);
}

void TLanguageController::SetExcludeControls(const TStrings* names) {
    if (names == nullptr)
        excludeControls_->Clear();
    else
        excludeControls_->Assign(names);
}

bool TLanguageController::Active() const {
    return document_ != nullptr && !document_->DocumentElement().IsNull();
}

void TLanguageController::SetActive(bool active) {
    if (IsLoading()) {
        pendingActive_ = active;
        return;
    }
    // The request is compared with the real state, so repeating it neither reloads the document
    // nor fires the events again.
    if (active == Active())
        return;
    if (active)
        Open();
    else
        Close();
}

void TLanguageController::Loaded() {
    // The base call comes first because SetActive merely stores its value for as long as IsLoading
    // holds.
    TComponent::Loaded();
    SetActive(pendingActive_);
}

void TLanguageController::Open() {
    DoBeforeOpen();
    reader_.reset();
    document_.reset();

    // The new document stays local until it has parsed. The old document and reader are already
    // gone, so an exception below leaves the controller inactive rather than half open.
    auto document = std::make_shared<XmlDocument>();
    if (HasLines()) {
        document->LoadXML(lines_->Text());
    } else if (fileName_.empty() || fileName_.front() != PathDelim) {
        // A bare name would be looked up in the current folder: never read it.
        throw LanguageControllerError(Format("Cannot Find File %s!", {fileName_}));
    } else {
        document->Load(fileName_);
    }
    if (document->ParseError().ErrorCode != 0)
        throw LanguageControllerError(document->ParseError().Reason);

    document_ = std::move(document);
    // The reader shares the document but calls back into this controller, so it must not outlive
    // it.
    reader_ = std::make_unique<TLangReader>(
        document_, *excludeControls_,
        TLoadComponentEvent(this, &TLanguageController::DoBeforeLoadComponent),
        TLoadComponentEvent(this, &TLanguageController::DoAfterLoadComponent));
    DoAfterOpen();
}

void TLanguageController::Close() {
    // Handlers of BeforeClose still find the reader open; in AfterClose, GetReader raises
    // LanguageControllerError.
    DoBeforeClose();
    document_.reset();
    reader_.reset();
    DoAfterClose();
}

// The reference holds only until the next Open or Close, since both destroy the reader. A new file
// name or a change of the lines closes the controller too.
TLangReader& TLanguageController::GetReader() const {
    if (!Active() || !reader_)
        throw LanguageControllerError("No active LanguageController!");
    return *reader_;
}

void TQmLangController::SetDesignType(TDesignType designType) {
    if (designType == designType_)
        return;
    designType_ = designType;
    // Only the cached folder is dropped here; FileName keeps pointing into the old one until a
    // different package name is set.
    languageFolder_.reset();
}

void TQmLangController::SetLangPackageName(const String& name) {
    if (name == langPackageName_)
        return;
    langPackageName_ = name;
    // Without a language folder this leaves a bare name such as "TfrmBase.Lng", which Open rejects
    // with an error.
    SetFileName(LanguageFolder() + name + ".Lng");
}

const String& TQmLangController::LanguageFolder() const {
    // An empty result is cached as well, because the optional then holds a value: a missing folder
    // is not searched for again until the design type changes.
    if (!languageFolder_)
        languageFolder_ = GetMultiLanguageDir(designType_);
    return *languageFolder_;
}

String TQmLangController::LangMessage(const String& packageName, const String& messageId,
                                      const String& defaultText) const {
    try {
        // LanguageFolder is called inside the try because its first use reads the configuration,
        // and a failure there must also give the default.
        return LangMessageIn(LanguageFolder(), packageName, messageId, defaultText);
    } catch (const Exception&) {
        return defaultText;
    }
}

void TQmLangController::DescribeClass(TClassBuilder<TQmLangController>& c) {
    c.Property("Active", &TQmLangController::Active, &TQmLangController::SetActive);
    // The declared default has to agree with the initial value of designType_; change both
    // together.
    c.Property("DesignType", &TQmLangController::DesignType, &TQmLangController::SetDesignType)
        .Default(dtClient);
    c.Property("ExcludeControls", &TQmLangController::ExcludeControls);
    c.Property("LangPackageName", &TQmLangController::LangPackageName,
               &TQmLangController::SetLangPackageName);
    c.Property("AfterClose", &TQmLangController::AfterClose);
    c.Property("AfterLoadComponent", &TQmLangController::AfterLoadComponent);
    c.Property("AfterOpen", &TQmLangController::AfterOpen);
    c.Property("BeforeClose", &TQmLangController::BeforeClose);
    c.Property("BeforeLoadComponent", &TQmLangController::BeforeLoadComponent);
    c.Property("BeforeOpen", &TQmLangController::BeforeOpen);
}

KOVI_REGISTER_CLASS(TQmLangController);

} // namespace kovi
