#include "service/framework/ServiceApplication.h"

#include "platform/main_thread_queue.h"

TServiceApplication::~TServiceApplication() { DestroyModule(); }

void TServiceApplication::CreateModule(std::unique_ptr<TServiceModule> AModule) {
  FModule = std::move(AModule);
  FModule->ServiceCreate();
}

void TServiceApplication::DestroyModule() {
  if (!FModule) return;
  FModule->ServiceDestroy();
  FModule.reset();
  // End notifications of link threads stopped just now still want the main thread.
  main_thread_queue::ProcessPending();
}
