import {
  Cell,
  CartesianGrid,
  Legend,
  Line,
  LineChart,
  Pie,
  PieChart,
  ResponsiveContainer,
  Tooltip,
  XAxis,
  YAxis,
} from "recharts";
import type { Translate } from "../i18n/translation";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../ui";

const SLICE_COLOURS = ["#0088FE", "#00C49F", "#FFBB28", "#FF8042", "#8884d8", "#82ca9d"];

export function ReportCharts({
  trend,
  categories,
  fmt,
  t,
}: {
  trend: { name: string; sales: number }[];
  categories: { name: string; value: number }[];
  fmt: (n: number) => string;
  t: Translate;
}) {
  return (
    <div className="grid gap-4 lg:grid-cols-3">
      <Card className="lg:col-span-2" data-testid="sales-trend">
        <CardHeader>
          <CardTitle>{t("reports.sales_trend", "Sales Trend")}</CardTitle>
          <CardDescription>
            {t("reports.revenue_over_time", "Revenue over time period")}
          </CardDescription>
        </CardHeader>
        <CardContent className="h-72" dir="ltr">
          <ResponsiveContainer width="100%" height="100%">
            <LineChart data={trend}>
              <CartesianGrid strokeDasharray="3 3" />
              <XAxis dataKey="name" fontSize={12} />
              <YAxis fontSize={12} tickFormatter={(v: number) => fmt(v)} width={80} />
              <Tooltip formatter={(v) => [fmt(Number(v)), "Sales"]} />
              <Line
                type="monotone"
                dataKey="sales"
                stroke="#2563EB"
                strokeWidth={3}
                dot={{ r: 4 }}
                activeDot={{ r: 6 }}
                isAnimationActive={false}
              />
            </LineChart>
          </ResponsiveContainer>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>{t("reports.top_categories", "Top Categories")}</CardTitle>
          <CardDescription>{t("reports.by_revenue_share", "By revenue share")}</CardDescription>
        </CardHeader>
        <CardContent className="h-72" dir="ltr">
          <ResponsiveContainer width="100%" height="100%">
            <PieChart>
              <Pie
                data={categories}
                dataKey="value"
                nameKey="name"
                innerRadius={60}
                outerRadius={90}
                paddingAngle={2}
                isAnimationActive={false}
              >
                {categories.map((c, i) => (
                  <Cell key={c.name} fill={SLICE_COLOURS[i % SLICE_COLOURS.length]} />
                ))}
              </Pie>
              <Tooltip formatter={(v) => fmt(Number(v))} />
              <Legend verticalAlign="bottom" />
            </PieChart>
          </ResponsiveContainer>
        </CardContent>
      </Card>
    </div>
  );
}
