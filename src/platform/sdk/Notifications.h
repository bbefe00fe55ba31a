// The local notification service: channels, notifications with explicit ids, their status, cancel,
// update and send. On the desktop the schedule is kept in an SQLite file in the data directory, and
// two kinds of process show what falls due: the game while it runs (its frame loop calls Poll) and
// the reminder agent (ReminderAgent.h) while it does not. A due row moves from "scheduled" to
// "showing" in one UPDATE that only one process can win, so each row is shown once, by one of them.
// A row that fell due while nothing could show it is shown later only within its grace (Grace);
// otherwise it is "missed". A delivery the desktop refused or could not reach is "failed", with the
// reason. Fire times are local wall-clock times, as a phone's notification service reads them.
// The game never learns whether a call worked; what happened reaches the debug log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/LocalDb.h"
#include "platform/system/Clock.h"

namespace quintaro {

// What the game asks about an id: scheduled, delivered (shown or being shown), or neither (also a
// missed or failed one, which the next send replaces).
enum class NotificationStatus { Unknown = 0, Scheduled = 1, Delivered = 2 };

std::string_view NotificationStatusName(NotificationStatus status);

// Where a row stands in the schedule.
enum class NotificationState { Scheduled, Showing, Delivered, Missed, Failed };
std::string_view NotificationStateName(NotificationState state);

// How late a row that fell due while nothing could show it (the machine off, no session) may still be
// shown: while what it says holds (the service asks the game when it runs, see SetStillTrue), within a
// day of its time, or only on its own date. Past that it is marked missed.
enum class NotificationGrace { WhileTrue, Day, OwnDate };
std::string_view NotificationGraceName(NotificationGrace grace);

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;  // none 0, low 2, default 3, high 4
  bool bypass_dnd = false;
  bool show_badge = false;
  bool lights = false;
  bool vibration = false;
  int lock_screen_visibility = 0;  // secret -1, private 0, public 1
};

struct NotificationContent {
  std::string title;
  std::string text;
  std::string small_icon;  // resource names
  std::string large_icon;
  LocalTime fire_time{};
  NotificationGrace grace = NotificationGrace::Day;
};

struct ScheduledNotification {
  int id = 0;
  std::string channel;
  NotificationContent content;
  NotificationStatus status = NotificationStatus::Unknown;
  NotificationState state = NotificationState::Scheduled;
  std::string reason;  // why it was missed or failed
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  // Unknown for an id that is neither scheduled nor delivered.
  virtual NotificationStatus Status(int id) = 0;
  // When a scheduled id will fire, or when a delivered one fell due (its date is part of the
  // delivered state); nullopt when the id is neither, or the service cannot say.
  virtual std::optional<LocalTime> FireTime(int) { return std::nullopt; }
  // Removes the id whether it is scheduled or already shown.
  virtual void Cancel(int id) = 0;
  // Replaces the content (and fire time) of a scheduled id.
  virtual void Update(int id, const NotificationContent& content, std::string_view channel) = 0;
  // Schedules under an explicit id; an existing entry of that id is replaced.
  virtual void Send(int id, const NotificationContent& content, std::string_view channel) = 0;
};

// Where the schedule's lines for support go (the debug log; nothing when empty).
using NotificationLog = std::function<void(std::string_view line)>;

// What the desktop made of one notification.
struct DeliveryResult {
  bool shown = false;
  std::string reason;              // why not, when not shown
  std::uint32_t desktop_id = 0;    // the desktop's own id of a shown notification
};
using DeliveryDone = std::function<void(const DeliveryResult&)>;

// Hands notifications to the desktop's notification service.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // `done` runs once: from inside Show when the answer is known at once, else from a later Pump.
  virtual void Show(const NotificationContent& content, DeliveryDone done) = 0;
  // Delivers the answers that have come back, without waiting.
  virtual void Pump() {}
  // Deliveries handed over whose answer has not come back yet.
  virtual int Pending() const { return 0; }
  // Notifications it showed that are still open on the desktop (not yet closed by the player or the
  // desktop), as far as the desktop tells.
  virtual int Open() const { return 0; }
};

struct DesktopNotifierOptions {
  std::filesystem::path icon_dir;  // where "<resource>.png" icons are
  // Offer a "Play" action where the desktop shows actions; `on_play` runs (from Pump) when it is chosen.
  std::function<void()> on_play;
};

// The desktop's own notifier (the session bus on Linux, the notification area on Windows).
std::unique_ptr<DesktopNotifier> MakeDesktopNotifier(DesktopNotifierOptions options);

// What one Poll (or one agent step) did, by id.
struct NotificationEvents {
  std::vector<int> delivered;  // shown (or, with no notifier, marked delivered)
  std::vector<int> missed;
  std::vector<int> failed;
  bool Empty() const { return delivered.empty() && missed.empty() && failed.empty(); }
};

class SqliteNotificationService final : public NotificationService {
 public:
  // The schedule file is `data_dir`/notifications.db. nullptr with `error` set when it cannot be used.
  // One that is damaged is kept aside (dated by `clock`) and a fresh one started; `note` says so.
  static std::unique_ptr<SqliteNotificationService> Open(const std::filesystem::path& data_dir, std::string* error,
                                                         std::string* note = nullptr, const Clock* clock = nullptr);
  static std::filesystem::path FileIn(const std::filesystem::path& data_dir);
  // A schedule for this session only, for when the data directory cannot be used.
  static std::unique_ptr<SqliteNotificationService> InMemory();

  // Without a notifier a due row is only marked delivered (headless sessions, tests).
  void SetNotifier(std::unique_ptr<DesktopNotifier> notifier) { notifier_ = std::move(notifier); }
  DesktopNotifier* Notifier() const { return notifier_.get(); }
  // Whether a "while true" row still says something true (the game knows; the agent does not ask).
  void SetStillTrue(std::function<bool(int id)> still_true) { still_true_ = std::move(still_true); }
  // Asked before anything due is shown: true while the player has turned notifications off. Due rows
  // are then marked missed.
  void SetOffSwitch(std::function<bool()> off) { off_ = std::move(off); }
  // One line for each row shown, missed or failed, with its id; `who` shows ("the game", "the
  // reminder agent").
  void SetLog(NotificationLog log, std::string who) {
    log_ = std::move(log);
    shown_by_ = std::move(who);
  }

  void RegisterChannel(const NotificationChannel& channel) override;
  NotificationStatus Status(int id) override;
  std::optional<LocalTime> FireTime(int id) override;
  void Cancel(int id) override;
  void Update(int id, const NotificationContent& content, std::string_view channel) override;
  void Send(int id, const NotificationContent& content, std::string_view channel) override;

  // Settles every scheduled row due at `now`: those its grace allows are claimed and handed to the
  // notifier, the rest marked missed; and collects the notifier's answers. Cheap when nothing is due
  // and nothing is being shown (the next fire time is kept in memory; Refresh re-reads it).
  NotificationEvents Poll(LocalTime now);
  // Re-reads the next fire time (another process may have changed the schedule).
  void Refresh() { RefreshNextDue(); }
  std::optional<LocalTime> NextDue() const { return next_due_; }
  // Rows handed to the notifier whose answer has not come back.
  int Showing() const { return static_cast<int>(showing_.size()); }

  std::vector<ScheduledNotification> List() const;
  std::optional<NotificationChannel> Channel(std::string_view id) const;

 private:
  struct Claimed {
    int id;
    NotificationContent content;
  };
  struct Answer {
    int id;
    DeliveryResult result;
  };
  explicit SqliteNotificationService(LocalDb db);
  void RefreshNextDue();
  std::vector<Claimed> ClaimDue(LocalTime now, NotificationEvents& events);
  void Finish(int id, const DeliveryResult& result, LocalTime now, NotificationEvents& events);
  bool Mark(int id, std::string_view fire, NotificationState state, std::string_view reason, LocalTime now);
  void Log(const std::string& line) const {
    if (log_) log_(line);
  }

  LocalDb db_;
  std::unique_ptr<DesktopNotifier> notifier_;
  std::function<bool(int)> still_true_;
  std::function<bool()> off_;
  NotificationLog log_;
  std::string shown_by_ = "the game";
  std::string claim_;  // this process's mark on the rows it claims
  std::optional<LocalTime> next_due_;
  std::vector<int> showing_;
  std::shared_ptr<std::vector<Answer>> answers_ = std::make_shared<std::vector<Answer>>();
};

// Reads the schedule without creating or changing anything (the command-line listing).
// An absent file is an empty schedule; a damaged one is an error.
std::optional<std::vector<ScheduledNotification>> ReadNotificationSchedule(const std::filesystem::path& data_dir,
                                                                           std::string* error);

// Why a row due at `fire` may no longer be shown at `now` under its grace, or nothing when it may
// (a "while true" row always may, as far as time goes).
std::optional<std::string> BeyondGrace(NotificationGrace grace, LocalTime fire, LocalTime now);

// "yyyy-MM-dd HH:mm:ss" of a local wall-clock time, and back.
std::string FormatLocalDateTime(LocalTime t);
std::optional<LocalTime> ParseLocalDateTime(std::string_view text);

}  // namespace quintaro
