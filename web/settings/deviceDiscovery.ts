import { invokePlugin, isDesktopHost } from "../shell/bridge";
import { messageOf } from "../shell/errorMessage";
import { isSilentDiscoveryError } from "./printerList";

export interface BluetoothDevice {
  name: string;
  address: string;
}
export interface UsbDevice {
  id: string;
  name: string;
}

export interface Discovery<T> {
  devices: T[];
  /** What to tell the user; empty when there is nothing to say. */
  message: string;
}

/**
 * One discovery through the printer plug-in. Outside the desktop host nothing is asked.
 * A host that only says the command is not offered here gives an empty list and no message.
 */
export async function discoverDevices<T>(
  command: "get_bluetooth_printers" | "get_usb_printers",
  texts: { none: string; failed: string },
): Promise<Discovery<T>> {
  if (!isDesktopHost) return { devices: [], message: "" };
  try {
    const answer = await invokePlugin<{ devices?: T[] }>("printer", command);
    const devices = Array.isArray(answer?.devices) ? answer.devices : [];
    return { devices, message: devices.length === 0 ? texts.none : "" };
  } catch (error) {
    const text = typeof error === "string" ? error : messageOf(error, "");
    if (isSilentDiscoveryError(text)) return { devices: [], message: "" };
    return { devices: [], message: text || texts.failed };
  }
}
