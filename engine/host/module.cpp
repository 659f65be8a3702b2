/*
 * Connects the host to the engine in three steps: it registers the overlay component under the
 * names templates use, adds a content check, and hands the engine the host that the setup selects.
 * The check is stored now and does its work when the validator runs it.
 */
#include "engine/host/module.h"

#include <nlohmann/json.hpp>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "engine/core/setup.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"

namespace engine {

void InstallHost(Engine& engine, const EngineSetup& setup) {
  engine.Get<TypeRegistry>()
      .Register<HostOverlay>()
      .Field("ad", &HostOverlay::ad)
      .Field("adTitle", &HostOverlay::adTitle)
      .Field("adCountdown", &HostOverlay::adCountdown)
      .Field("adSkip", &HostOverlay::adSkip)
      .Field("banner", &HostOverlay::banner)
      .Field("bannerText", &HostOverlay::bannerText)
      .Field("toast", &HostOverlay::toast)
      .Field("toastText", &HostOverlay::toastText)
      .Method("Skip", &HostOverlay::Skip);

  // The shipped host configuration is checked with the rest of the content.
  if (auto* validator = engine.Find<Validator>())
    validator->AddRule("host configuration", [](Engine& e, std::vector<std::string>& errors) {
      Resources& res = e.Get<Resources>();
      auto file = res.FileOf<JsonAsset>("Engine/Host");
      if (!file) return;
      auto asset = res.Load<JsonAsset>("Engine/Host");
      if (!asset || !asset->data) return;  // reported as a malformed file already
      HostConfig config;
      std::vector<std::string> problems;
      ParseHostConfig(*asset->data, config, problems);
      // ParseHostConfig checks just that the overlay is a string, so whether the template exists
      // is tested here. An empty name is accepted.
      if (!config.overlay.empty() && !res.Exists<Template>(config.overlay))
        problems.push_back("overlay: no template \"" + config.overlay + "\"");
      for (auto& p : problems) errors.push_back(file->string() + ": " + p);
    });

  engine.Adopt<Host>(CreateHost(engine, setup));
}

}  // namespace engine
