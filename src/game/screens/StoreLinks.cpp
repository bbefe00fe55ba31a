// Opening the store links (the review links and the promotion's DOWNLOAD) where the system has no
// store app: a store page link ("market://details?id=ID") becomes the app's web page instead, the
// review page for the review links and the build's page template for any other app, and a web
// address opens as it is, in the system's browser. With no page to open, a small popup says where
// to find the app rather than the press doing nothing. What the press stores is not touched here.
//
// Scripted sessions: "close" names the notice's OK button while it is open.
#include <fmt/format.h>

#include <optional>
#include <string>

#include "game/Game.h"
#include "platform/scene/Trace.h"
#include "platform/system/BuildSettings.h"
#include "platform/system/System.h"
#include "services/EngagementServices.h"

namespace quintaro {

std::optional<std::string> Game::OpenStoreLink(const std::string& link, bool review) {
  System* system = host.services ? &host.services->GetSystem() : nullptr;
  std::string target = link;
  const std::optional<std::string> app = StoreLinkAppId(link);
  if (app && !(system && system->HasStore())) {
    std::optional<std::string> page;
    if (review && !settings::ReviewPageUrl().empty()) page = std::string(settings::ReviewPageUrl());
    else page = StorePageFor(link, settings::StorePageTemplate());
    if (!page) {
      Trace("link").Str("url", link).Bool("opened", false);
      return review ? std::string("Quintaro") : *app;
    }
    target = *page;
  }
  // A headless session's system never hands anything to the desktop, and without services nothing
  // opens; the trace says what would have opened.
  const bool opened = system && system->OpenLink(target);
  TraceEvent line = Trace("link");
  line.Str("url", link);
  if (target != link) line.Str("page", target);
  line.Bool("opened", opened);
  return std::nullopt;
}

void Game::ShowWhereToFind(const std::string& app) {
  ShowNotice("Find it in your app store", fmt::format("On your phone, look for {} in its app store.", app), "where");
}

}  // namespace quintaro
