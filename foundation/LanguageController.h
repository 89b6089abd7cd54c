// Language files: one XML file per class ("TfrmBase.Lng"), in a folder chosen by the interface
// code page below the installation ("MultiLanguage/CHS/", "CHT/", "ENG/"). The controller loads
// one such document (or XML text given directly) and applies it to a component tree through its
// reader; the same files hold message texts by identifier.
//
// Language files change what forms show, so they are read only from the installation: a file
// name that is not absolute (what a missing language folder leaves) is never opened, since it
// would be looked up in whatever the current folder is.
#pragma once

#include "foundation/DesignType.h"
#include "foundation/LanguageReader.h"
#include "foundation/Prelude.h"
#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"

#include <memory>
#include <optional>

namespace kovi {

KOVI_DECLARE_EXCEPTION(LanguageControllerError, Exception);

// The language folder of the interface code page (native, ending with "/"), below the client
// or the server installation; empty when the code page has no language or the folder does not
// exist.
String GetMultiLanguageDir(TDesignType designType);
// The text of the message's Msg attribute in PackageName's language file; Default when the file
// does not exist, cannot be read or has no such attribute. Never raises.
String GetLangMessage(TDesignType designType, const String& packageName, const String& messageId,
                      const String& defaultText);
// Whether FileName names an existing language file of the installation (an absolute name).
bool LanguageFileExists(const String& fileName);

class TLanguageController : public TComponent {
    KOVI_CLASS(TLanguageController, TComponent)
public:
    explicit TLanguageController(TComponent* owner);
    ~TLanguageController() override;

    const String& FileName() const { return fileName_; }
    // A new name clears Lines and closes the controller.
    void SetFileName(const String& fileName);
    // XML text given directly; when it holds text it is used instead of the file, and changing
    // it clears FileName and closes the controller.
    platform::TStrings* Lines() const { return lines_.get(); }
    void SetLines(const platform::TStrings* lines);
    // Names of components that keep their texts; the components they own are still read.
    platform::TStrings* ExcludeControls() const { return excludeControls_.get(); }
    void SetExcludeControls(const platform::TStrings* names);

    // A document with a root element is loaded.
    bool Active() const;
    // Opening raises LanguageControllerError for a missing name or a document that does not
    // parse; while loading only the requested value is kept.
    void SetActive(bool active);
    // The open reader; LanguageControllerError when the controller is not active.
    TLangReader& GetReader() const;

    platform::TNotifyEvent BeforeOpen;
    platform::TNotifyEvent AfterOpen;
    platform::TNotifyEvent BeforeClose;
    platform::TNotifyEvent AfterClose;
    TLoadComponentEvent BeforeLoadComponent;
    TLoadComponentEvent AfterLoadComponent;

protected:
    virtual void DoAfterClose() { AfterClose(this); }
    virtual void DoAfterOpen() { AfterOpen(this); }
    virtual void DoBeforeClose() { BeforeClose(this); }
    virtual void DoBeforeOpen() { BeforeOpen(this); }
    virtual void DoAfterLoadComponent(TComponent* component, const XmlNode& node) {
        AfterLoadComponent(component, node);
    }
    virtual void DoBeforeLoadComponent(TComponent* component, const XmlNode& node) {
        BeforeLoadComponent(component, node);
    }
    void Loaded() override;

private:
    void Open();
    void Close();
    void LinesChanged(platform::TObject* sender);
    bool HasLines() const;

    String fileName_;
    std::shared_ptr<platform::XmlDocument> document_;
    std::unique_ptr<TLangReader> reader_;
    std::unique_ptr<platform::TStringList> lines_;
    bool pendingActive_ = false;
    std::unique_ptr<platform::TStringList> excludeControls_;
};

// The controller of the module's forms: the file follows the package name (a class name) and
// the language folder of the design type.
class TQmLangController : public TLanguageController {
    KOVI_CLASS(TQmLangController, TLanguageController)
public:
    explicit TQmLangController(TComponent* owner) : TLanguageController(owner) {}

    TDesignType DesignType() const { return designType_; }
    // Takes effect with the next package name.
    void SetDesignType(TDesignType designType);
    const String& LangPackageName() const { return langPackageName_; }
    // A new name sets FileName to the language folder + name + ".Lng", which closes the
    // controller.
    void SetLangPackageName(const String& name);
    // GetMultiLanguageDir of the design type, read from the configuration once per controller
    // and design type: a form sets a package name for each of its class levels and reads many
    // messages, and each reading of the configuration searches the disk.
    const String& LanguageFolder() const;
    // GetLangMessage in the controller's language folder. Never raises.
    String LangMessage(const String& packageName, const String& messageId,
                       const String& defaultText) const;

    static void DescribeClass(platform::TClassBuilder<TQmLangController>& c);

private:
    TDesignType designType_ = dtClient;
    String langPackageName_;
    mutable std::optional<String> languageFolder_;
};

} // namespace kovi
