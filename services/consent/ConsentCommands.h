#pragma once

namespace Keltra::Consent {

// Console commands of consent and the Android bridge (development builds; the console registers nothing in
// release). Registered before the first frame, so a script can change the bridge before start-up runs.
//
//     consent.info              consent asked=yes|no granted=yes|no window=shown|hidden|none
//                               (and "consent text: TEXT" while the window shows)
//     consent.accept            press the window's accept button
//     consent.learnmore         press its learn-more button
//     android.sdk log           one line "android.sdk call CLASS.METHOD" per call that reached a class
//     android.sdk missing CLASS the application package no longer holds CLASS
class ConsentCommands {
public:
    static void Register();
};

}  // namespace Keltra::Consent
