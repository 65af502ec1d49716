#pragma once

namespace Keltra::AdvertisingSystems {

// Console commands of advertising (development builds; the console registers nothing in release).
//
//     ads.info             ads provider=NAME|none initialised=yes|no registry=NAMES|none muted=yes|no, and
//     for
//                          the network's provider loading=, loaded=, shown= (yes|no) and cooldown=SECONDS
//     ads.offer PLACEMENT  what a paying feature does (see Advertising): "ads.offer PLACEMENT: not ready", or
//                          "...: show requested" and later "...: rewarded=true|false"
//     ads.sdk load ready [MS] | fail CODE TEXT [MS] | never      how the stand-in network answers loads
//     ads.sdk show watch [close-first] [GAP_MS] | late GAP_MS | skip | fail CODE TEXT     ... and shows
//     ads.sdk expire       the loaded video stops being available
//     ads.sdk log          one line "ads.sdk call NAME(ARGS)" per call the game made to the network
//     value audio.volume   the master volume
class AdvertisingCommands {
public:
    static void Register();
};

}  // namespace Keltra::AdvertisingSystems
