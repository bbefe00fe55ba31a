// The local notification service: channels, notifications with explicit ids, their status, cancel,
// update and send. On the desktop there is no system scheduler that survives the process, so the
// schedule is kept in an SQLite file in the data directory and the frame loop calls Poll(): a due
// notification is marked delivered and, when the desktop has a notifier, shown through it.
// Fire times are local wall-clock times, as a phone's notification service reads them.
// The game never learns whether a call worked; failures only reach the debug log.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/store/LocalDb.h"
#include "platform/system/Clock.h"

namespace quintaro {

enum class NotificationStatus { Unknown = 0, Scheduled = 1, Delivered = 2 };

std::string_view NotificationStatusName(NotificationStatus status);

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
};

struct ScheduledNotification {
  int id = 0;
  std::string channel;
  NotificationContent content;
  NotificationStatus status = NotificationStatus::Unknown;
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

// Shows a delivered notification on the desktop.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  virtual void Show(const NotificationContent& content) = 0;
};

// Runs `notify-send` from PATH with an argument list (never a shell). Children are reaped without
// blocking; their output goes to /dev/null.
class SpawnDesktopNotifier final : public DesktopNotifier {
 public:
  // nullptr when no notifier program is on PATH. `icon_dir` is where "<resource>.png" icons live.
  static std::unique_ptr<SpawnDesktopNotifier> Find(std::filesystem::path icon_dir);
  ~SpawnDesktopNotifier() override;
  void Show(const NotificationContent& content) override;

 private:
  SpawnDesktopNotifier(std::filesystem::path program, std::filesystem::path icon_dir)
      : program_(std::move(program)), icon_dir_(std::move(icon_dir)) {}
  void Reap();
  std::filesystem::path program_;
  std::filesystem::path icon_dir_;
  std::vector<pid_t> children_;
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

  void SetNotifier(std::unique_ptr<DesktopNotifier> notifier) { notifier_ = std::move(notifier); }

  void RegisterChannel(const NotificationChannel& channel) override;
  NotificationStatus Status(int id) override;
  std::optional<LocalTime> FireTime(int id) override;
  void Cancel(int id) override;
  void Update(int id, const NotificationContent& content, std::string_view channel) override;
  void Send(int id, const NotificationContent& content, std::string_view channel) override;

  // Marks every scheduled notification whose fire time is not after `now` delivered and shows it.
  // Cheap when nothing is due (the next fire time is kept in memory). Returns how many fell due.
  int Poll(LocalTime now);

  std::vector<ScheduledNotification> List() const;
  std::optional<NotificationChannel> Channel(std::string_view id) const;

 private:
  explicit SqliteNotificationService(LocalDb db);
  void RefreshNextDue();

  LocalDb db_;
  std::unique_ptr<DesktopNotifier> notifier_;
  std::optional<LocalTime> next_due_;
};

// Reads the schedule without creating or changing anything (the command-line listing).
// An absent file is an empty schedule; a damaged one is an error.
std::optional<std::vector<ScheduledNotification>> ReadNotificationSchedule(const std::filesystem::path& data_dir,
                                                                           std::string* error);

// "yyyy-MM-dd HH:mm:ss" of a local wall-clock time, and back.
std::string FormatLocalDateTime(LocalTime t);
std::optional<LocalTime> ParseLocalDateTime(std::string_view text);

}  // namespace quintaro
