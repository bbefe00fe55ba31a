// The desktop notifier of a Linux session: the desktop notification service on the session bus
// (org.freedesktop.Notifications), spoken to with GDBus. Every call is asynchronous, answered on a
// context of our own that Pump (the game, once a frame while something is under way) or WaitWith
// (the reminder agent, blocking) runs, so the frame loop never waits for the bus.
#include <gio/gio.h>
#include <glib-unix.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "platform/sdk/DesktopBus.h"
#include "platform/sdk/Notifications.h"
#include "platform/system/Paths.h"

namespace quintaro {

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kCallTimeoutMs = 10000;  // a daemon that hangs costs one failed notification, no more

GMainContext* Context() {
  static GMainContext* context = g_main_context_new();
  return context;
}

// Counts what the bus delivered, for WaitWith to tell a wake by the bus from one by the caller's fds.
std::atomic<int> g_delivered{0};

// Calls made and signals subscribed while this lives answer on our context, not the default one.
struct OnOurContext {
  OnOurContext() { g_main_context_push_thread_default(Context()); }
  ~OnOurContext() { g_main_context_pop_thread_default(Context()); }
  OnOurContext(const OnOurContext&) = delete;
  OnOurContext& operator=(const OnOurContext&) = delete;
};

std::string ErrorText(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

std::string FileUri(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  gchar* uri = g_filename_to_uri(PathText(absolute).c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

class BusNotifier final : public DesktopNotifier {
 public:
  explicit BusNotifier(DesktopNotifierOptions options) : state_(std::make_shared<State>()) {
    state_->options = std::move(options);
  }
  ~BusNotifier() override {
    state_->gone = true;
    g_cancellable_cancel(state_->cancel);
    state_->Release();
  }
  BusNotifier(const BusNotifier&) = delete;
  BusNotifier& operator=(const BusNotifier&) = delete;

  void Show(const NotificationContent& content, DeliveryDone done) override {
    state_->jobs.push_back({content, std::move(done)});
    state_->Advance(state_);
  }
  void Pump() override {
    while (g_main_context_iteration(Context(), FALSE)) {
    }
  }
  int Pending() const override { return static_cast<int>(state_->jobs.size()) + state_->calls; }
  int Open() const override { return static_cast<int>(state_->open.size()); }

 private:
  struct Job {
    NotificationContent content;
    DeliveryDone done;
  };
  enum class Bus { None, Connecting, Asking, Ready };

  // Everything the callbacks touch; they hold it weakly, so an answer after the notifier has gone
  // is dropped.
  struct State {
    DesktopNotifierOptions options;
    GCancellable* cancel = g_cancellable_new();
    GDBusConnection* bus = nullptr;
    guint subscription = 0;
    Bus phase = Bus::None;
    bool actions = false;
    bool markup = false;
    bool gone = false;
    int calls = 0;  // Notify calls under way
    std::deque<Job> jobs;
    std::set<std::uint32_t> open;  // ours, shown and not yet closed

    ~State() {
      if (cancel) g_object_unref(cancel);
    }
    void Release() {
      if (bus && subscription) g_dbus_connection_signal_unsubscribe(bus, subscription);
      subscription = 0;
      if (bus) g_object_unref(bus);
      bus = nullptr;
    }

    // Fails every waiting job with `why` (no bus, no service).
    void FailAll(const std::string& why) {
      std::deque<Job> failed;
      failed.swap(jobs);
      for (Job& j : failed)
        if (j.done) j.done(DeliveryResult{false, why, 0});
    }

    void Advance(const std::shared_ptr<State>& self) {
      if (jobs.empty()) return;
      OnOurContext ours;
      switch (phase) {
        case Bus::None:
          phase = Bus::Connecting;
          g_bus_get(G_BUS_TYPE_SESSION, cancel, &State::OnBus, new std::weak_ptr<State>(self));
          return;
        case Bus::Connecting:
        case Bus::Asking:
          return;
        case Bus::Ready:
          while (!jobs.empty()) {
            Job job = std::move(jobs.front());
            jobs.pop_front();
            Notify(self, std::move(job));
          }
          return;
      }
    }

    static std::shared_ptr<State> Owner(gpointer data) {
      auto* weak = static_cast<std::weak_ptr<State>*>(data);
      auto self = weak->lock();
      delete weak;
      ++g_delivered;
      return self && !self->gone ? self : nullptr;
    }

    static void OnBus(GObject*, GAsyncResult* result, gpointer data) {
      GError* error = nullptr;
      GDBusConnection* bus = g_bus_get_finish(result, &error);
      auto self = Owner(data);
      if (!self) {
        if (bus) g_object_unref(bus);
        if (error) g_error_free(error);
        return;
      }
      if (!bus) {
        // Tried again at the next notification: a session bus may come up later.
        self->phase = Bus::None;
        return self->FailAll("no session bus: " + ErrorText(error));
      }
      // The shared session connection would end the whole process when the bus goes away.
      g_dbus_connection_set_exit_on_close(bus, FALSE);
      self->bus = bus;
      self->phase = Bus::Asking;
      OnOurContext ours;
      self->subscription = g_dbus_connection_signal_subscribe(
          bus, kName, kName, nullptr, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &State::OnSignal,
          new std::weak_ptr<State>(self), [](gpointer d) { delete static_cast<std::weak_ptr<State>*>(d); });
      g_dbus_connection_call(bus, kName, kPath, kName, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                             G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, self->cancel, &State::OnCapabilities,
                             new std::weak_ptr<State>(self));
    }

    static void OnCapabilities(GObject* source, GAsyncResult* result, gpointer data) {
      GError* error = nullptr;
      GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
      auto self = Owner(data);
      if (!self) {
        if (reply) g_variant_unref(reply);
        if (error) g_error_free(error);
        return;
      }
      if (!reply) {
        // Nobody serves notifications on this bus (or it did not answer): asked again next time.
        self->phase = Bus::None;
        self->Release();
        return self->FailAll("the desktop's notification service did not answer: " + ErrorText(error));
      }
      GVariantIter* caps = nullptr;
      g_variant_get(reply, "(as)", &caps);
      const gchar* cap = nullptr;
      while (g_variant_iter_loop(caps, "&s", &cap)) {
        const std::string_view c(cap);
        if (c == "actions") self->actions = true;
        if (c == "body-markup") self->markup = true;
      }
      g_variant_iter_free(caps);
      g_variant_unref(reply);
      self->phase = Bus::Ready;
      self->Advance(self);
    }

    void Notify(const std::shared_ptr<State>& self, Job job) {
      const NotificationContent& c = job.content;
      GVariantBuilder actionList;
      g_variant_builder_init(&actionList, G_VARIANT_TYPE("as"));
      if (actions && options.on_play) {
        // "default" is also what a click on the notification itself chooses.
        g_variant_builder_add(&actionList, "s", "default");
        g_variant_builder_add(&actionList, "s", "Play");
      }
      GVariantBuilder hints;
      g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
      const std::string image = c.large_icon.empty() ? "" : FileUri(options.icon_dir / (c.large_icon + ".png"));
      if (!image.empty()) g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(image.c_str()));
      const std::string icon = c.small_icon.empty() ? "" : FileUri(options.icon_dir / (c.small_icon + ".png"));
      // A service that reads the body as markup would take "Come & Play" for a broken entity.
      std::string body = c.text;
      if (markup) {
        gchar* escaped = g_markup_escape_text(c.text.c_str(), -1);
        body = escaped;
        g_free(escaped);
      }
      auto* call = new Call{self, std::move(job.done)};
      ++calls;
      g_dbus_connection_call(bus, kName, kPath, kName, "Notify",
                             g_variant_new("(susssasa{sv}i)", c.title.c_str(), 0u, icon.c_str(), c.title.c_str(),
                                           body.c_str(), &actionList, &hints, -1),
                             G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancel,
                             &State::OnNotified, call);
    }

    struct Call {
      std::weak_ptr<State> owner;
      DeliveryDone done;
    };

    static void OnNotified(GObject* source, GAsyncResult* result, gpointer data) {
      std::unique_ptr<Call> call(static_cast<Call*>(data));
      GError* error = nullptr;
      GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
      ++g_delivered;
      auto self = call->owner.lock();
      if (self) --self->calls;
      DeliveryResult r;
      if (reply) {
        g_variant_get(reply, "(u)", &r.desktop_id);
        g_variant_unref(reply);
        r.shown = true;
        if (self) self->open.insert(r.desktop_id);
      } else {
        r.reason = "the desktop refused it: " + ErrorText(error);  // frees the error
      }
      if (!self || self->gone) return;
      if (call->done) call->done(r);
    }

    static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                         GVariant* parameters, gpointer data) {
      ++g_delivered;
      auto self = static_cast<std::weak_ptr<State>*>(data)->lock();
      if (!self || self->gone) return;
      const std::string_view name(signal);
      if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 id = 0, reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        self->open.erase(id);
      } else if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        guint32 id = 0;
        const gchar* key = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &key);
        // Signals go to every client of the bus: only our own notifications count.
        if (self->open.count(id) && std::string_view(key) == "default" && self->options.on_play) self->options.on_play();
      }
    }
  };

  std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<DesktopNotifier> MakeDesktopNotifier(DesktopNotifierOptions options) {
  return std::make_unique<BusNotifier>(std::move(options));
}

namespace desktopbus {

namespace {
std::map<int, GSource*>& Watched() {
  static std::map<int, GSource*> watched;
  return watched;
}
}  // namespace

void Unwatch(int fd) {
  const auto it = Watched().find(fd);
  if (it == Watched().end()) return;
  g_source_destroy(it->second);
  g_source_unref(it->second);
  Watched().erase(it);
}

bool WaitWith(std::span<const int> fds) {
  GMainContext* context = Context();
  // Each descriptor is watched from its first wait on: attaching a watch wakes the context, so one
  // attached for every wait would end every wait at once.
  for (const int fd : fds) {
    if (Watched().count(fd)) continue;
    GSource* source = g_unix_fd_source_new(fd, G_IO_IN);
    // Its readiness is all the wait needs; the caller reads the descriptor.
    GUnixFDSourceFunc ready = [](gint, GIOCondition, gpointer) -> gboolean { return G_SOURCE_CONTINUE; };
    g_source_set_callback(source, G_SOURCE_FUNC(ready), nullptr, nullptr);
    g_source_attach(source, context);
    Watched()[fd] = source;
  }
  // One round: a watched descriptor stays ready until the caller reads it, so more rounds here
  // would not wait at all.
  const int before = g_delivered.load();
  g_main_context_iteration(context, TRUE);
  return g_delivered.load() != before;
}

}  // namespace desktopbus

}  // namespace quintaro
