import appConfig from "@config/app.conf.json";

export function StartPage() {
  return (
    <main className="shell-centred" data-testid="start-page">
      <h1 className="shell-title">{appConfig.productName}</h1>
      <p className="shell-muted">{appConfig.version}</p>
    </main>
  );
}
