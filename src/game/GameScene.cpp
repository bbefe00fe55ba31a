/*
 * Builds the view layers first and the controller's node last, on the scene the app already owns.
 */
#include "game/GameScene.h"

#include "game/Game.h"
#include "platform/loop/App.h"

namespace quintaro {

Game* BuildGameScene(App& app, SecurePrefs& prefs, Random& random, EngagementServices* services,
                     const AdBehaviour* ads, bool storeSyncOff) {
  Scene& scene = app.GetScene();
  for (const char* name : {"GameView", "FreeView", "InfoView", "BannerView"}) Node::Create(name)->SetParent(&scene.Root());
  Node* gameNode = Node::Create("Game");
  gameNode->SetParent(&scene.Root());
  // The caller's behaviour is copied here; a null pointer gives a default-constructed one.
  return gameNode->AddComponent<Game>(GameHost{app, prefs, random, services, ads ? *ads : AdBehaviour{}, storeSyncOff});
}

}  // namespace quintaro
