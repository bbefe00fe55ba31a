// Reminders on Windows: one Task Scheduler task per scheduled row, in a folder of the data
// directory's own (\Quintaro\<digest>), each running the game's program with `reminders --data-dir
// DIR` at the row's local time; the agent's lock file; and the agent's wait.
//
// The tasks run the windowed program (quintaro.exe) when it is beside the running one, so no
// console window opens at a reminder's time; it is the same program as the console one.
#ifdef _WIN32
#include <windows.h>
#include <taskschd.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <utility>
#include <set>
#include <string>

#include "platform/sdk/Reminders.h"
#include "platform/system/Desktop.h"

namespace quintaro::reminders {

namespace fs = std::filesystem;

// Keeps the Task Scheduler's tasks in step with the scheduled rows and remembers their ids in the
// registry. Scheduler opens the service and the data directory's folder; Arrange, Withdraw and
// ArrangedTasks all go through it and find existing tasks as the union of recorded ids and listed
// names. The record must therefore be read before it is replaced or deleted. The wait, the lock
// and the detached start further down need neither COM nor the registry.
bool AgentFollowsSchedule() { return false; }
fs::path AutostartDir(const EnvLookup&) { return {}; }
fs::path AutostartFile(const fs::path&, const EnvLookup&) { return {}; }

namespace {

// Owns one reference to a COM interface and releases it at the end of its scope. It cannot be
// copied, since a copy would release the same reference twice.
template <class T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  // The slot a COM call writes its result to. What it already holds is not released first, so pass
  // it only while empty.
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// A BSTR copy of a string, freed with the object. A temporary written inside a call lives until
// that call has returned, which is long enough for an input argument.
class Bstr {
 public:
  explicit Bstr(const std::wstring& s) : b_(SysAllocString(s.c_str())) {}
  ~Bstr() { SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return b_; }

 private:
  BSTR b_;
};

// An access-denied result from Connect, for example, reads "Connect failed (0x80070005)".
std::string Why(const char* what, HRESULT hr) {
  char text[160];
  std::snprintf(text, sizeof text, "%s failed (0x%08lx)", what, static_cast<unsigned long>(hr));
  return text;
}

// CommandLineArgument works on narrow text, so the wide argument is converted, quoted and
// converted back.
std::wstring Quoted(const std::wstring& arg) { return PathFromText(CommandLineArgument(PathText(arg))).wstring(); }

fs::path TaskProgram() {
  const fs::path self = ExecutablePath();
  const fs::path windowed = self.parent_path() / L"quintaro.exe";
  std::error_code ec;
  // A check that fails counts as not found, and the running program is used.
  return fs::exists(windowed, ec) ? windowed : self;
}

// Connects to the Task Scheduler. Windows keeps its service running; where it is not (wine), it is
// started and the connection tried again; a service manager still busy (just after an install)
// refuses the start for a while.
HRESULT Connect(ITaskService* service) {
  // Empty variants mean this computer and the current user.
  VARIANT none{};
  HRESULT hr = service->Connect(none, none, none, none);
  // Only "service not running" is tried again; another failure, or success, ends the loop at once.
  // The sleeps add up to at most 20 * (20 * 50 + 250) ms, which is 25 seconds.
  for (int attempt = 0; hr == SCHED_E_SERVICE_NOT_RUNNING && attempt < 20; ++attempt) {
    if (SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)) {
      if (SC_HANDLE schedule = OpenServiceW(manager, L"Schedule", SERVICE_START | SERVICE_QUERY_STATUS)) {
        // The result is not looked at: whether the service was already running or refused to start
        // shows in the status below and in the next Connect.
        StartServiceW(schedule, 0, nullptr);
        SERVICE_STATUS status{};
        for (int i = 0; i < 20 && QueryServiceStatus(schedule, &status) && status.dwCurrentState != SERVICE_RUNNING; ++i)
          Sleep(50);
        CloseServiceHandle(schedule);
      }
      CloseServiceHandle(manager);
    }
    hr = service->Connect(none, none, none, none);
    if (hr == SCHED_E_SERVICE_NOT_RUNNING) Sleep(250);
  }
  return hr;
}

// The ids whose tasks each data directory registered last, under the player's registry key (a value
// per data directory's digest), so that a rescheduling, the switch and the uninstaller find them
// where the scheduler lists none (wine's lists none).
constexpr const wchar_t* kRecordKey = L"Software\\Quintaro\\Reminders";

// The digest is hex digits, so widening it character by character loses nothing.
std::wstring WideDigest(const fs::path& data_dir) {
  const std::string digest = DirDigest(data_dir);
  return std::wstring(digest.begin(), digest.end());
}

std::vector<int> Recorded(const std::wstring& digest) {
  std::vector<int> ids;
  wchar_t text[2048] = L"";
  // In bytes, not characters, as the registry call counts.
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER, kRecordKey, digest.c_str(), RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return ids;
  // Reads ids separated by spaces: "3 7 " gives 3 and 7, as wcstol skips the space before a
  // number.
  for (const wchar_t* p = text; *p;) {
    wchar_t* end = nullptr;
    const long id = std::wcstol(p, &end, 10);
    // No digits left. The space Record writes after the last id ends here, where the loop would
    // otherwise never advance.
    if (end == p) break;
    ids.push_back(static_cast<int>(id));
    p = end;
  }
  return ids;
}

// Replaces the directory's whole list. No rows means no value, so WithdrawAll does not meet the
// digest of a directory with nothing recorded.
void Record(const std::wstring& digest, const std::vector<DueRow>& rows) {
  if (rows.empty()) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRecordKey, digest.c_str());
    return;
  }
  std::wstring text;
  for (const DueRow& row : rows) text += std::to_wstring(row.id) + L" ";
  // The size is in bytes and includes the terminating zero: "3 7 " has 4 characters, so (4 + 1) *
  // 2 = 10.
  RegSetKeyValueW(HKEY_CURRENT_USER, kRecordKey, digest.c_str(), REG_SZ, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// The names of a scheduler collection's items (tasks or folders).
template <class Item, class Collection>
std::vector<std::wstring> NamesIn(Collection* items) {
  std::vector<std::wstring> out;
  LONG count = 0;
  // A missing collection, or one that cannot be counted, gives no names.
  if (!items || FAILED(items->get_Count(&count))) return out;
  // Scheduler collections count from 1.
  for (LONG i = 1; i <= count; ++i) {
    Com<Item> item;
    VARIANT index{};
    index.vt = VT_I4;
    index.lVal = i;
    BSTR name = nullptr;
    // An item that cannot be read is skipped. The name is copied before it is freed, and freeing a
    // null one does nothing.
    if (SUCCEEDED(items->get_Item(index, item.Out())) && SUCCEEDED(item->get_Name(&name)) && name) out.emplace_back(name);
    SysFreeString(name);
  }
  return out;
}

// The tasks of a folder: those recorded for its digest, and those it lists.
std::vector<std::wstring> TasksOf(ITaskFolder* folder, const std::wstring& digest) {
  std::vector<std::wstring> out;
  // A recorded id counts only if the folder really has its task, so one whose registration failed
  // or whose task was deleted by hand drops out.
  for (const int id : Recorded(digest)) {
    Com<IRegisteredTask> task;
    const std::wstring name = L"reminder-" + std::to_wstring(id);
    if (SUCCEEDED(folder->GetTask(Bstr(name), task.Out()))) out.push_back(name);
  }
  Com<IRegisteredTaskCollection> tasks;
  // Hidden tasks are listed too. A name already found through the record is not added again, so
  // callers get each task once.
  if (SUCCEEDED(folder->GetTasks(TASK_ENUM_HIDDEN, tasks.Out())))
    for (const std::wstring& name : NamesIn<IRegisteredTask>(tasks.get()))
      if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  return out;
}

// The scheduler, connected, and this data directory's folder (made when `create`).
struct Scheduler {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Com<ITaskService> service;
  Com<ITaskFolder> folder;
  std::wstring path;
  ~Scheduler() {
    if (SUCCEEDED(com)) CoUninitialize();
  }

  // Without `create`, a missing folder gives false and leaves `error` untouched, while a failure
  // of the scheduler fills it in. Arrange and Withdraw tell the two apart by that, so the string
  // has to be empty on entry.
  bool Open(const fs::path& data_dir, bool create, std::string* error) {
    auto fail = [error](std::string why) {
      if (error) *error = "task scheduler: " + why;
      return false;
    };
    HRESULT hr = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                  reinterpret_cast<void**>(service.Out()));
    if (FAILED(hr)) return fail(Why("CoCreateInstance", hr));
    hr = Connect(service.get());
    if (FAILED(hr)) return fail(Why("Connect", hr));
    const std::string digest = DirDigest(data_dir);
    path = L"\\Quintaro\\" + std::wstring(digest.begin(), digest.end());
    if (SUCCEEDED(service->GetFolder(Bstr(path), folder.Out()))) return true;
    if (!create) return false;
    Com<ITaskFolder> root, ours;
    hr = service->GetFolder(Bstr(L"\\"), root.Out());
    if (FAILED(hr)) return fail(Why("GetFolder", hr));
    // Left empty, so new folders get the default security settings.
    VARIANT sddl{};
    // The folder shared by all data directories may exist already from another one; it is created
    // only when it cannot be fetched.
    if (FAILED(service->GetFolder(Bstr(L"\\Quintaro"), ours.Out()))) {
      hr = root->CreateFolder(Bstr(L"Quintaro"), sddl, ours.Out());
      if (FAILED(hr)) return fail(Why("CreateFolder", hr));
    }
    hr = ours->CreateFolder(Bstr(std::wstring(digest.begin(), digest.end())), sddl, folder.Out());
    if (FAILED(hr)) return fail(Why("CreateFolder", hr));
    return true;
  }

  std::vector<std::wstring> Names(const fs::path& data_dir) const { return TasksOf(folder.get(), WideDigest(data_dir)); }

  // Registered from its XML form (TaskXml).
  bool Register(const DueRow& row, const fs::path& data_dir, std::string* error) {
    // The path is made absolute because the task does not start in this process's working
    // directory. The whole XML goes over as wide text, which fits the UTF-16 its first line
    // declares.
    const std::wstring xml = PathFromText(TaskXml(row, TaskProgram(), fs::absolute(data_dir))).wstring();
    Com<IRegisteredTask> registered;
    VARIANT none{};
    VARIANT sddl{};
    // The name depends on the row's id alone, so registering a row again replaces its task and the
    // new time takes over. No user or password is needed, as the task runs in the player's own
    // logged-on session.
    const HRESULT hr = folder->RegisterTask(Bstr(L"reminder-" + std::to_wstring(row.id)), Bstr(xml), TASK_CREATE_OR_UPDATE,
                                            none, none, TASK_LOGON_INTERACTIVE_TOKEN, sddl, registered.Out());
    if (FAILED(hr)) {
      if (error) *error = "task scheduler: reminder " + std::to_string(row.id) + ": " + Why("RegisterTask", hr);
      return false;
    }
    return true;
  }
};

}  // namespace

bool Arrange(const fs::path& data_dir, const std::vector<DueRow>& rows, std::string* error, const Log& log) {
  Scheduler s;
  // The folder is created only when there are rows to put in it. With none, a missing folder
  // already is the wanted state and counts as success.
  if (!s.Open(data_dir, !rows.empty(), error)) return rows.empty() && (!error || error->empty());
  std::set<std::wstring> wanted;
  for (const DueRow& row : rows) wanted.insert(L"reminder-" + std::to_wstring(row.id));
  // The tasks of rows no longer scheduled go; the others are registered again with their new time.
  for (const std::wstring& name : s.Names(data_dir))
    if (!wanted.count(name)) s.folder->DeleteTask(Bstr(name), 0);
  bool ok = true;
  // Register stands before `&& ok` so that it runs for every row; the other way round, the first
  // failure would skip the rest. `error` keeps the last failure.
  for (const DueRow& row : rows) ok = s.Register(row, data_dir, error) && ok;
  // Written after Names has used the old record to find outdated tasks. Rows that failed are
  // recorded as well, which does no harm, as TasksOf checks each id against the folder.
  Record(WideDigest(data_dir), rows);
  if (log) log("reminders: " + std::to_string(rows.size()) + " scheduled tasks in " + fs::path(s.path).string());
  return ok;
}

bool Withdraw(const fs::path& data_dir, std::string* error, const Log& log) {
  Scheduler s;
  // No folder means nothing was arranged, which is success.
  if (!s.Open(data_dir, false, error)) return !error || error->empty();
  // The names are gathered in full before the first deletion, so removing tasks does not shift a
  // list still being read. The tasks go before the folder because the scheduler does not delete a
  // folder that still has tasks.
  for (const std::wstring& name : s.Names(data_dir)) s.folder->DeleteTask(Bstr(name), 0);
  Record(WideDigest(data_dir), {});
  const std::string digest = DirDigest(data_dir);
  Com<ITaskFolder> ours;
  if (SUCCEEDED(s.service->GetFolder(Bstr(L"\\Quintaro"), ours.Out())))
    ours->DeleteFolder(Bstr(std::wstring(digest.begin(), digest.end())), 0);
  if (log) log("reminders: scheduled tasks removed from " + fs::path(s.path).string());
  return true;
}

namespace {
// The text of one element of a task's XML, its entities read back.
std::wstring Element(const std::wstring& xml, const std::wstring& name) {
  // Matches the first element whose opening tag has no attributes. A missing opening or closing
  // tag gives an empty text.
  const std::wstring open = L"<" + name + L">", close = L"</" + name + L">";
  const auto from = xml.find(open);
  if (from == std::wstring::npos) return {};
  const auto to = xml.find(close, from);
  std::wstring text = xml.substr(from + open.size(), to == std::wstring::npos ? 0 : to - from - open.size());
  // The ampersand comes last. The text &amp;lt; stands for a literal &lt; and, with the ampersand
  // decoded first, would wrongly end up as a bare <.
  for (const auto& [entity, c] : {std::pair{L"&quot;", L'"'}, std::pair{L"&lt;", L'<'}, std::pair{L"&gt;", L'>'},
                                  std::pair{L"&amp;", L'&'}})
    for (auto at = text.find(entity); at != std::wstring::npos; at = text.find(entity, at + 1))
      text.replace(at, std::wcslen(entity), 1, c);
  return text;
}
}  // namespace

bool WithdrawAll(std::string* error, const Log& log) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool ok = true;
  {
    // The interface pointers live in this block so that they are released before CoUninitialize
    // below.
    Com<ITaskService> service;
    Com<ITaskFolder> ours, root;
    HRESULT hr = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                  reinterpret_cast<void**>(service.Out()));
    if (SUCCEEDED(hr)) hr = Connect(service.get());
    if (FAILED(hr)) {
      if (error) *error = "task scheduler: " + Why("Connect", hr);
      ok = false;
    } else if (SUCCEEDED(service->GetFolder(Bstr(L"\\Quintaro"), ours.Out()))) {
      // Every data directory's folder, listed or recorded: its tasks, then the folder; then ours.
      std::vector<std::wstring> digests;
      Com<ITaskFolderCollection> folders;
      // Listed folders and recorded digests are merged, so that a directory is found even if only
      // one of the two knows it.
      if (SUCCEEDED(ours->GetFolders(0, folders.Out()))) digests = NamesIn<ITaskFolder>(folders.get());
      HKEY key = nullptr;
      if (RegOpenKeyExW(HKEY_CURRENT_USER, kRecordKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        wchar_t name[64];
        // The call overwrites `size` with the length of the name it read, so it is set back to the
        // buffer's 64 characters for each value.
        for (DWORD i = 0, size = 64; RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
             ++i, size = 64)
          if (std::find(digests.begin(), digests.end(), name) == digests.end()) digests.emplace_back(name);
        RegCloseKey(key);
      }
      for (const std::wstring& digest : digests) {
        Com<ITaskFolder> folder;
        // A recorded digest may have no folder any more.
        if (FAILED(ours->GetFolder(Bstr(digest), folder.Out()))) continue;
        for (const std::wstring& task : TasksOf(folder.get(), digest)) folder->DeleteTask(Bstr(task), 0);
        ours->DeleteFolder(Bstr(digest), 0);
      }
      // Tried once the folders inside are gone; a parent that still has something in it stays.
      if (SUCCEEDED(service->GetFolder(Bstr(L"\\"), root.Out()))) root->DeleteFolder(Bstr(L"Quintaro"), 0);
      if (log) log("reminders: every scheduled task removed");
    }
    // Goes last, because the loop above finds directories and tasks through it.
    RegDeleteKeyW(HKEY_CURRENT_USER, kRecordKey);
  }
  // Each successful initialisation needs its counterpart, also one that reports the thread was
  // initialised before. A failed one must not be balanced.
  if (SUCCEEDED(com)) CoUninitialize();
  return ok;
}

std::vector<std::string> ArrangedTasks(const fs::path& data_dir) {
  std::vector<std::string> out;
  Scheduler s;
  // No folder and no reachable scheduler both give an empty list.
  if (!s.Open(data_dir, false, nullptr)) return out;
  for (const std::wstring& name : s.Names(data_dir)) {
    Com<IRegisteredTask> task;
    BSTR xml = nullptr;
    // The line is built from the XML the scheduler holds, not from the rows, so it shows what was
    // really registered. A task that cannot be read is left out.
    if (SUCCEEDED(s.folder->GetTask(Bstr(name), task.Out())) && SUCCEEDED(task->get_Xml(&xml)) && xml) {
      const std::wstring text(xml);
      out.push_back(fs::path(name).string() + " at " + fs::path(Element(text, L"StartBoundary")).string() + ": " +
                    fs::path(Element(text, L"Command")).string() + " " + fs::path(Element(text, L"Arguments")).string());
    }
    SysFreeString(xml);
  }
  // Sorted as text, so reminder-10 comes before reminder-2.
  std::sort(out.begin(), out.end());
  return out;
}

bool StartDetached(const fs::path& program, const std::vector<std::string>& args, std::string* error) {
  // The program is repeated as the first word of the command line, since the new process reads its
  // arguments from the second on.
  std::wstring line = Quoted(program.wstring());
  for (const std::string& a : args) line += L" " + Quoted(PathFromText(a).wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The line is passed through data() because CreateProcessW may write into it. FALSE keeps this
  // process's inheritable handles out of the new one.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                      DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    if (error) *error = "cannot start " + program.string() + " (system error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Closing the handles only gives up our hold on the process; it runs on.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

std::unique_ptr<AgentLock> AgentLock::Take(const fs::path& data_dir, std::string* error) {
  const fs::path file = data_dir / LOCK_FILE;
  // Opened with full sharing, so a second agent gets past this step and is turned away by the lock
  // below, where the cause can be told apart from a file that cannot be opened.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = "cannot open " + file.string() + " (system error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  OVERLAPPED at{};
  // Locks one byte at offset 0 and does not wait for it. The file may be empty: a locked range may
  // lie past its end.
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    // Saved first, as CloseHandle may change the last error.
    const DWORD err = GetLastError();
    CloseHandle(h);
    if (error) *error = err == ERROR_LOCK_VIOLATION ? "another reminder agent runs on " + data_dir.string()
                                                    : "cannot lock " + file.string() + " (system error " + std::to_string(err) + ")";
    return nullptr;
  }
  return std::unique_ptr<AgentLock>(new AgentLock(reinterpret_cast<std::intptr_t>(h)));
}

// Closing the handle gives up the lock. The system does the same when the process dies.
AgentLock::~AgentLock() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

namespace {

// Wakes at the deadline, at most a minute on (the clock may have been set: Windows tells a window,
// not a waiting program), when a file of the data directory changes, or when a window message (the
// notification area's answer) comes.
class WindowsWaiter final : public AgentWaiter {
 public:
  // Watches the directory itself, not those below it. If the watch cannot be set up, the waiter
  // still wakes by time and by messages.
  explicit WindowsWaiter(const fs::path& dir)
      : change_(FindFirstChangeNotificationW(dir.c_str(), FALSE,
                                             FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_FILE_NAME)) {}
  ~WindowsWaiter() override {
    if (change_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(change_);
  }
  WindowsWaiter(const WindowsWaiter&) = delete;
  WindowsWaiter& operator=(const WindowsWaiter&) = delete;

  // The caller is not told why it woke, so it has to look at the clock, the schedule and the
  // switch again after each return.
  void WaitUntil(std::optional<UtcTime> deadline) override {
    using namespace std::chrono;
    DWORD ms = 60000;
    if (deadline) {
      // Rounded up, so that 0.4 ms left waits 1 ms; rounded down, it would wait 0 and return just
      // before the deadline.
      const auto left = ceil<milliseconds>(*deadline - SystemClock().UtcNow()).count();
      // Compared before the cast, so a far deadline cannot overflow a DWORD. With 2.5 seconds left
      // it waits 2500 ms, with 90 seconds the full 60000, and past the deadline not at all.
      if (left < 60000) ms = left > 0 ? static_cast<DWORD>(left) : 0;
    }
    Wait(ms);
  }

 private:
  void Wait(DWORD ms) {
    const DWORD handles = change_ != INVALID_HANDLE_VALUE ? 1 : 0;
    const DWORD woke = MsgWaitForMultipleObjects(handles, &change_, FALSE, ms, QS_ALLINPUT);
    // Arms the watch for the next change; without this the handle would stay signalled and later
    // waits would return at once. With no handle in the wait, WAIT_OBJECT_0 means a message came,
    // hence the test of `handles`.
    if (handles && woke == WAIT_OBJECT_0) FindNextChangeNotification(change_);
  }
  HANDLE change_;
};

}  // namespace

std::unique_ptr<AgentWaiter> MakeAgentWaiter(const fs::path& data_dir) { return std::make_unique<WindowsWaiter>(data_dir); }

}  // namespace quintaro::reminders
#endif
