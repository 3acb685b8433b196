// The texts that tell the user about the registration: the main dialog's
// state lines and the messages after registering and unregistering.
#pragma once

#include "app/IepgHandlers.h"

// Which program opens each kind for this user now, a line per kind.
CString OpenersText(const IepgOpener& tvpi, const IepgOpener& tvpid);

// Where Yorvane is registered.
CString PlacesText(const IepgPlaces& places);

// What OK will do.
CString OkText(bool bTemporaryCopy);

// The message after OK registered. bOfferSettings is set when a kind opens
// with another program or none: the message then asks whether to open the
// settings page where the user can choose Yorvane.
CString RegistrationMessage(IepgRegistration result, const IepgOpener& tvpi, const IepgOpener& tvpid,
                            bool& bOfferSettings);

// The message after unregistering.
CString UnregistrationMessage(const IepgUnregistration& result);
