/*
 * Supplies the JavaScript that gives a page its window.__QUENZO__ object for talking to the host
 * over QWebChannel. invoke() files a promise in pending under a running number and sends the
 * command with its arguments as JSON text; onReply() finds the promise by that number and settles
 * it. listen() is itself such a call: the id the host answers becomes the key of the handler that
 * onEvent() later runs. Calls made before the channel is up wait in queued and go out in their
 * order once it is.
 */
#include "src/shell/bridge_bootstrap.h"

namespace quenzo::shell {

// The QWebChannel class must be defined before connect() runs, and the host must publish an object
// named quenzo with invoke, reply and event. A second run in the same document returns at once,
// keeping the first run's pending calls. Entries leave pending before they settle, so a repeated
// reply does nothing. onEvent() walks a copy of the listeners, so a handler may unlisten while it
// runs. Without a transport the timer gives up on its 201st tick of 10 ms, about 2 s, and rejects
// the calls queued by then.
QString bridge_bootstrap_script() {
  // Calls carry a random per-document token, so a reply that arrives after a reload never
  // settles a call of the new document. Refusals reject with the plain text, never an Error.
  return QStringLiteral(R"js(
(() => {
  "use strict";
  if (window.__QUENZO__) return;
  const random = new Uint32Array(4);
  crypto.getRandomValues(random);
  const token = Array.from(random, (n) => n.toString(36)).join("");
  let sequence = 0;
  let bridge = null;
  const queued = [];
  const pending = new Map();
  const handlers = new Map();

  const send = (id, command, argsText) => bridge.invoke(token, id, command, argsText);

  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      let argsText;
      try {
        argsText = JSON.stringify(args === undefined ? {} : args);
      } catch (error) {
        reject(`invalid args for command ${command}: ${error && error.message}`);
        return;
      }
      const id = String(++sequence);
      pending.set(id, { resolve, reject });
      if (bridge) send(id, command, argsText);
      else queued.push([id, command, argsText]);
    });
  }

  function onReply(replyToken, id, ok, text) {
    if (replyToken !== token) return;
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (!ok) {
      call.reject(text);
      return;
    }
    try {
      call.resolve(JSON.parse(text));
    } catch (error) {
      call.reject(`unreadable reply: ${error && error.message}`);
    }
  }

  function onEvent(event, payloadText) {
    const listeners = handlers.get(event);
    if (!listeners || listeners.size === 0) return;
    let payload = null;
    try {
      payload = JSON.parse(payloadText);
    } catch (_) {
      return;
    }
    for (const [id, handler] of Array.from(listeners)) {
      try {
        handler({ event, id, payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  async function listen(event, handler) {
    const id = await invoke("plugin:event|listen", { event });
    if (!handlers.has(event)) handlers.set(event, new Map());
    handlers.get(event).set(id, handler);
    return () => unlisten(event, id);
  }

  function unlisten(event, id) {
    const listeners = handlers.get(event);
    if (!listeners || !listeners.delete(id)) return Promise.resolve();
    return invoke("plugin:event|unlisten", { event, eventId: id }).then(() => undefined);
  }

  function connect() {
    const channel = new QWebChannel(qt.webChannelTransport, (ready) => {
      bridge = ready.objects.quenzo;
      bridge.reply.connect(onReply);
      bridge.event.connect(onEvent);
      for (const call of queued.splice(0)) send(...call);
    });
    // The host keeps one channel per page across loads, so an answer to a call of the previous
    // document can reach this one; it has no callback here and is dropped.
    const handleResponse = channel.handleResponse;
    channel.handleResponse = (message) => {
      if (message && typeof channel.execCallbacks[message.id] === "function") {
        handleResponse(message);
      }
    };
  }

  Object.defineProperty(window, "__QUENZO__", {
    value: Object.freeze({ invoke, listen, unlisten }),
    writable: false,
    configurable: false,
    enumerable: false,
  });

  if (window.qt && window.qt.webChannelTransport) {
    connect();
  } else {
    // The transport may be installed after this script on some loads; retry briefly.
    let tries = 0;
    const timer = setInterval(() => {
      if (window.qt && window.qt.webChannelTransport) {
        clearInterval(timer);
        connect();
      } else if (++tries > 200) {
        clearInterval(timer);
        for (const [id] of queued.splice(0)) onReply(token, id, false, "The host bridge is not available");
      }
    }, 10);
  }
})();
)js");
}

}  // namespace quenzo::shell
