#pragma once

namespace Keltra::AdvertisingSystems {

// Console commands of advertising (development builds; the console registers nothing in release).
//
//     ads.info             ads provider=NAME|none initialised=yes|no registry=NAMES|none muted=yes|no
//     ads.offer PLACEMENT  what a paying feature does (see Advertising): "ads.offer PLACEMENT: not ready", or
//                          "...: show requested" and later "...: rewarded=true|false"
//     value audio.volume   the master volume
class AdvertisingCommands {
public:
    static void Register();
};

}  // namespace Keltra::AdvertisingSystems
