#include "CfgProgram.h"

#include <optional>

#include "CfgCheck.h"
#include "CfgCollision.h"
#include "CfgCommandLine.h"
#include "CfgAddress.h"
#include "CfgApply.h"
#include "CfgEncodingNotes.h"
#include "CfgNames.h"
#include "CfgReport.h"
#include "CfgStatus.h"
#include "CfgRewrite.h"
#include "CfgSettingsBytes.h"
#include "CfgText.h"
#include "identity/ServiceIdentity.h"
#include "platform/exception.h"
#include "platform/file_io.h"
#include "platform/same_file_path.h"
#include "settings/PPPServiceSettings.h"
#include "settings/PPPDevice.h"

namespace {

const int kDone = 0;
const int kRefused = 1;
const int kUsage = 2;

// A refusal or failure: the message goes to standard error, the status is 1.
class ERefusal : public Exception {
 public:
  using Exception::Exception;
};

void Refuse(const String& AMessage) {
  if (!AMessage.empty()) throw ERefusal(AMessage);
}

// Remembers how the service manager answered, so that an empty result can be explained.
class TAnswerRecorder : public TServiceControlManager {
 public:
  explicit TAnswerRecorder(const TServiceControlManager& ANext) : FNext(ANext) {}
  platform::TServiceQueryResult QueryBinaryPath(const String& AServiceName) const override {
    platform::TServiceQueryResult r = FNext.QueryBinaryPath(AServiceName);
    Status = r.Status;
    return r;
  }
  mutable platform::TServiceQueryStatus Status = platform::TServiceQueryStatus::Unavailable;

 private:
  const TServiceControlManager& FNext;
};

String InstalledServiceFile(const TServiceControlManager& AManager) {
  TAnswerRecorder recorder(AManager);
  const String file = TPPPServiceSettings().GetPPPServiceConfigFileName(recorder);
  if (!file.empty()) return file;
  const String service = service_identity::kServiceName;
  switch (recorder.Status) {
    case platform::TServiceQueryStatus::AccessDenied:
      throw ERefusal(u"Нет прав на запрос сведений о службе " + service +
                     u" у диспетчера служб; укажите файл настроек: --file ПУТЬ");
    case platform::TServiceQueryStatus::NotInstalled:
      throw ERefusal(u"Установленная служба " + service + u" не найдена; укажите файл настроек: --file ПУТЬ");
    default:
      throw ERefusal(u"Диспетчер служб недоступен, установленная служба " + service +
                     u" не найдена; укажите файл настроек: --file ПУТЬ");
  }
}

bool SameSettings(const TPPPServiceSettings& AA, const TPPPServiceSettings& AB) {
  return AA.Devices() == AB.Devices() && AA.Values() == AB.Values();
}

class TProgram {
 public:
  TProgram(const TCfgCommandLine& ACommandLine, TCfgOutput& AOutput, const TServiceControlManager& AManager,
           const TServiceControl& AControl, const TCfgFileReader& AFiles, const TCfgClock& AClock)
      : FCl(ACommandLine), FOut(AOutput), FManager(AManager), FControl(AControl), FFiles(AFiles), FClock(AClock) {}

  int Run() {
    if (FCl.Command == u"where") {
      FOut.Out(InstalledServiceFile(FManager) + u"\n");
      return kDone;
    }
    if (FCl.Command == u"status") return RunStatus(FCl.Json, FOut, FManager);
    if (FCl.Command == u"apply") return RunApply(FOut, FManager, Sources(), FCl.Force);
    CheckArguments();
    Load();
    if (FCl.Command == u"list") {
      TellEncoding();
      FOut.Out(FCl.Json ? ListJson(FSettings) : ListText(FFile, FSettings));
      return kDone;
    }
    if (FCl.Command == u"check") {
      const TCheckReport report = CheckFile(FOldBytes, FRecord, FSettings);
      FOut.Out(report.Text);
      return report.Clean ? kDone : kRefused;
    }
    return Change();
  }

 private:
  TApplySources Sources() const { return {FControl, FFiles, FClock, InstalledStateFile(FManager)}; }

  int32_t Number(const char16_t* AOption, int32_t ADefault) const {
    const auto it = FCl.Numbers.find(AOption);
    return it == FCl.Numbers.end() ? ADefault : it->second;
  }
  String Text(const char16_t* AOption, const char16_t* ADefault) const {
    const auto it = FCl.Texts.find(AOption);
    return it == FCl.Texts.end() ? String(ADefault) : it->second;
  }

  // The numbers given must fit the file; texts are checked once the encoding is
  // known. Any register the file holds can be removed, whatever its number.
  void CheckArguments() const {
    if (FCl.Has(u"--com") && FCl.Command != u"remove") Refuse(CheckComNumber(Number(u"--com", 0)));
    for (const char16_t* option : {u"--tcp-port", u"--tcp-port-kkt", u"--socks-port", u"--start-port"})
      if (FCl.Has(option)) Refuse(CheckPort(option, Number(option, 0)));
  }

  void Load() {
    FFile = FCl.File ? *FCl.File : InstalledServiceFile(FManager);
    try {
      FExists = FFiles.ReadWholeFile(FFile, FOldBytes);
    } catch (const std::exception& e) {
      throw ERefusal(u"Не удалось прочитать файл настроек: " + FileErrorText(ExceptionMessage(e)));
    }
    // A mistyped name must not become a new, empty settings file.
    if (!FExists && FCl.File && !FCl.Create)
      throw ERefusal(u"Файл настроек не найден: " + FFile + u"; чтобы создать новый файл, укажите --create");
    // The verdicts come from the bytes checked and backed up, not from a second read.
    try {
      ReadSettingsFromBytes(FExists ? &FOldBytes : nullptr, FSettings, &FRecord);
    } catch (const std::exception& e) {
      throw ERefusal(u"Не удалось прочитать файл настроек: " + FileErrorText(ExceptionMessage(e)));
    }
  }

  // What the service will read other than it was most likely saved.
  void TellEncoding() {
    for (const String& note : EncodingNotes(FOldBytes).Notes) FOut.Err(u"Предупреждение: " + note + u"\n");
  }

  // Takes out every section of the file for register number Com: the register
  // the service reads and the sections it skips. Returns what it says of them.
  String RemoveRegister(int32_t ACom, std::vector<String>& ARemoved) {
    String said;
    bool inList = false;
    for (const TReadRecord::TVerdict& v : FRecord.Verdicts()) {
      int32_t number = 0;
      if (v.Accepted && v.Device.ComNumber == ACom) {
        inList = true;
        said += u"Удалено: COM" + IntToString(ACom) + u"\n";
      } else if (!v.Accepted && !IsSettingsSection(v.Section) && RegisterNumberOf(v.Section, number) &&
                 number == ACom) {
        said +=
            u"Удалена секция [" + v.Section + u"], которую служба пропускала (" + SkipText(v.Section, v.Skip) + u")\n";
      } else {
        continue;
      }
      ARemoved.push_back(v.Section);
    }
    if (ARemoved.empty()) throw ERefusal(RegisterNotFound(ACom, FSettings.Devices()));
    if (inList) FSettings.Remove(ACom);
    return said;
  }

  int Change() {
    const TTextEncoding encoding = FExists ? DetectEncoding(FOldBytes) : TTextEncoding::Ansi;
    for (const auto& text : FCl.Texts) Refuse(CheckTextValue(text.first, text.second, encoding));
    for (const auto& text : FCl.Texts) Refuse(CheckAddressValue(text.first, text.second));

    std::vector<String> removed;
    String said;
    const int32_t com = Number(u"--com", 0);
    try {
      if (FCl.Command == u"add") {
        FSettings.AddSafe(com, Number(u"--tcp-port", 0),
                          Number(u"--tcp-port-kkt", register_key::kTcpPortKkt.IntegerDefault),
                          Number(u"--socks-port", register_key::kSocksPort.IntegerDefault), Text(u"--ip", u""),
                          Text(u"--ip-kkt", u""), Text(u"--dns", register_key::kDns.TextDefault));
      } else if (FCl.Command == u"add-auto") {
        FSettings.AddAuto(com, Number(u"--start-port", register_key::kTcpPort.IntegerDefault),
                          Number(u"--tcp-port-kkt", register_key::kTcpPortKkt.IntegerDefault));
      } else {
        said = RemoveRegister(com, removed);
      }
    } catch (const Exception& e) {
      // The system's text stays as it is; the register holding the value follows.
      const String owner = CollisionOwner(e);
      throw ERefusal(e.Message() + (owner.empty() ? String() : u": " + owner));
    }
    if (FCl.Command != u"remove") said = u"Добавлено: " + DeviceRow(FSettings.Devices().back()) + u"\n";

    // A change that reaches the running service at once is made only on a
    // file the check passes: the service would apply what the rewrite keeps
    // of a faulty file (a "[COM7" without its "]" gives its keys to the
    // section before it).
    if (!FCl.Force && WouldTellService()) {
      const TCheckReport check = CheckFile(FOldBytes, FRecord, FSettings);
      if (!check.Clean) {
        String problems;
        for (const String& p : check.Problems) problems += u"\n  " + p;
        throw ERefusal(
            u"Файл настроек не изменён: проверка нашла в нём ошибки, а изменение сразу применилось бы к "
            u"работающей службе:" +
            problems +
            u"\nИсправьте их (подробно: tovrikcfg check) или укажите --force; с --no-apply изменение "
            u"будет записано без применения");
      }
    }

    TellEncoding();
    const TRewriteLoss loss = RewriteLoss(FOldBytes, FRecord, removed);
    if (!loss.DroppedSections.empty()) {
      String names;
      for (const String& s : loss.DroppedSections) names += u"\n  " + s;
      if (!FCl.Force)
        throw ERefusal(u"При записи пропадут секции, которые служба пропускает:" + names +
                       u"\nИсправьте их (см. tovrikcfg check) или укажите --force");
      FOut.Err(u"Предупреждение: при записи пропадут секции:" + names + u"\n");
    }
    for (const String& w : loss.Warnings) FOut.Err(u"Предупреждение: " + w + u"\n");

    // The administrator can go back to the file as it was; without the copy
    // nothing is rewritten.
    const String backup = FFile + u".bak";
    if (FExists) {
      try {
        platform::ReplaceWholeFile(backup, FOldBytes);
      } catch (const std::exception& e) {
        throw ERefusal(u"Не удалось сохранить копию файла настроек, файл не изменён: " +
                       FileErrorText(ExceptionMessage(e)));
      }
      said += u"Прежний файл сохранён как " + backup + u"\n";
    }
    try {
      FSettings.SaveToFile(FFile);
    } catch (const std::exception& e) {
      throw ERefusal(u"Не удалось записать файл настроек: " + FileErrorText(ExceptionMessage(e)));
    }
    TPPPServiceSettings written;
    try {
      written.ReadFromFile(FFile);
    } catch (const std::exception& e) {
      throw ERefusal(u"Не удалось прочитать записанный файл настроек: " + FileErrorText(ExceptionMessage(e)));
    }
    if (!SameSettings(written, FSettings))
      throw ERefusal(u"Записанный файл настроек читается иначе, чем был записан: " + FFile);

    FOut.Out(said + u"Файл записан: " + FFile + u"\n");
    return TellService();
  }

  // The installed service's file, when the change is made to it and not kept
  // from it by --no-apply, and the service is not stopped: the control goes.
  bool WouldTellService() const {
    if (FCl.NoApply) return false;
    const String installed = FCl.File ? TPPPServiceSettings().GetPPPServiceConfigFileName(FManager) : FFile;
    if (installed.empty() || !platform::SameFilePath(installed, FFile)) return false;
    const platform::TServiceStateResult state = FControl.QueryState(service_identity::kServiceName);
    return state.Status != platform::TServiceQueryStatus::NotInstalled && !ServiceNotRunning(state);
  }

  // A change to the installed service's file reaches the running service at
  // once, unless --no-apply. A file named by --file may be another one.
  int TellService() {
    const String installed = FCl.File ? TPPPServiceSettings().GetPPPServiceConfigFileName(FManager) : FFile;
    if (installed.empty()) {
      FOut.Out(kReadAtNextStart);
      return kDone;
    }
    if (!platform::SameFilePath(installed, FFile)) {
      FOut.Out(u"Служба " + String(service_identity::kServiceName) + u" читает другой файл (" + installed +
               u"), к ней изменения не применяются.\n");
      return kDone;
    }
    if (FCl.NoApply) {
      FOut.Out(kNotAppliedOnRequest);
      return kDone;
    }
    return ApplyChange(FOut, Sources());
  }

  const TCfgCommandLine& FCl;
  TCfgOutput& FOut;
  const TServiceControlManager& FManager;
  const TServiceControl& FControl;
  const TCfgFileReader& FFiles;
  const TCfgClock& FClock;
  String FFile;
  bool FExists = false;
  std::string FOldBytes;
  TReadRecord FRecord;
  TPPPServiceSettings FSettings;
};

// Text from the file reaches the console with its control characters made visible.
class TPrintableOutput : public TCfgOutput {
 public:
  explicit TPrintableOutput(TCfgOutput& ANext) : FNext(ANext) {}
  void Out(const String& AText) override { FNext.Out(Printable(AText)); }
  void Err(const String& AText) override { FNext.Err(Printable(AText)); }

 private:
  TCfgOutput& FNext;
};

}  // namespace

int RunTovrikCfg(const std::vector<String>& AArgs, TCfgOutput& AOutput, const TServiceControlManager& AManager,
                 const TServiceControl& AControl, const TCfgFileReader& AFiles, const TCfgClock& AClock) {
  TPrintableOutput console(AOutput);
  TCfgCommandLine cl;
  try {
    cl = ParseCommandLine(AArgs);
  } catch (const EUsageError& e) {
    console.Err(u"tovrikcfg: " + e.Message() + u"\nСправка: tovrikcfg --help\n");
    return kUsage;
  }
  if (cl.Help) {
    console.Out(UsageText());
    return kDone;
  }
  try {
    return TProgram(cl, console, AManager, AControl, AFiles, AClock).Run();
  } catch (const ERefusal& e) {
    console.Err(e.Message() + u"\n");
    return kRefused;
  } catch (const std::exception& e) {
    console.Err(u"tovrikcfg: " + ExceptionMessage(e) + u"\n");
    return kRefused;
  }
}
